#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace {

constexpr off_t kMaxFileBytes = 1 << 30;
constexpr mode_t kPermissionBits = 0777;

/// Whether this is a regular file; if not, sets `errno`.
bool RequireRegular(const struct stat& status) {
    if (S_ISREG(status.st_mode)) return true;
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return false;
}

/// At most `max_bytes` from the start of a regular file. With `whole`, a longer file is refused instead.
std::optional<std::vector<uint8_t>> ReadOpenFile(int fd, off_t max_bytes, bool whole) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !RequireRegular(status)) return std::nullopt;
    if (whole && status.st_size > max_bytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(std::min(status.st_size, max_bytes));
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = TEMP_FAILURE_RETRY(read(fd, bytes.data() + filled, bytes.size() - filled));
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        filled += count;
    }
    bytes.resize(filled);
    return bytes;
}

std::string FollowLinks(const std::string& path) {
    std::error_code error;
    const auto target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

/// A copy that nobody has written for this long is taken for one that a killed save left.
constexpr time_t kAbandonedAfterSeconds = 60 * 60;
/// Linux gives no process an id of 2^22 or more, however its limit is set.
constexpr long kPidLimit = 1L << 22;

/// The process ids of this system lie below this.
long PidLimit() {
    FILE* file = std::fopen("/proc/sys/kernel/pid_max", "re");
    long limit = 0;
    if (file && std::fscanf(file, "%ld", &limit) != 1) limit = 0;
    if (file) std::fclose(file);
    return limit > 0 && limit <= kPidLimit ? limit : kPidLimit;
}

/// Whether `name` is exactly the name that a replacement of `file` on this system gives its copy: "<file>.<pid>.part",
/// the pid written as the system writes it (no sign, no leading zero) and below the system's limit.
bool IsNameOfCopy(std::string_view name, std::string_view file, long pid_limit) {
    constexpr std::string_view kSuffix = ".part";
    if (!name.starts_with(file) || !name.ends_with(kSuffix) || name.size() <= file.size() + 1 + kSuffix.size() ||
        name[file.size()] != '.')
        return false;
    const std::string_view digits = name.substr(file.size() + 1, name.size() - file.size() - 1 - kSuffix.size());
    long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return digits[0] >= '1' && digits[0] <= '9' && error == std::errc() && end == digits.data() + digits.size() &&
           pid < pid_limit;
}

/// Removes the copies of `target` that replacements left when they were killed before their rename, which nothing
/// else would ever remove. Whether a copy's writer still runs cannot be told (it may run in another pid namespace or
/// on another host of a network folder), so only a copy that nobody has written for an hour by `now`, the folder's
/// own clock, goes. A name that is not exactly one of ours, a file of another user's, anything that is not a plain
/// file, and a file with another name too, stay.
void RemoveAbandonedCopies(const std::filesystem::path& target, time_t now) {
    const std::string file = target.filename().string();
    const long pid_limit = PidLimit();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& copy = entry->path();
        if (!IsNameOfCopy(copy.filename().string(), file, pid_limit)) continue;
        struct stat status;
        if (lstat(copy.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            status.st_nlink == 1 && now - status.st_mtime >= kAbandonedAfterSeconds)
            unlink(copy.c_str());
    }
}

/// The folder's own clock, which on a network folder need not be this host's: the folder is marked as changed now, as
/// the save that follows changes it anyway, and its time read back.
std::optional<time_t> FolderNow(const std::filesystem::path& folder) {
    const timespec changed_now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    struct stat status;
    if (utimensat(AT_FDCWD, folder.c_str(), changed_now, 0) != 0 || stat(folder.c_str(), &status) != 0)
        return std::nullopt;
    return status.st_mtime;
}

/// The new content of `target` while it is written: a file without a name where the file system makes one, so that a
/// killed save leaves nothing, or else the named copy `beside`.
struct Copy {
    FILE* file = nullptr;
    bool named = false;  ///< Whether `beside` is ours to remove.
};

/// A file without a name in `folder`, where the file system makes one.
FILE* OpenUnnamed(const std::filesystem::path& folder) {
    // The name is given through /proc, which an unnamed file needs.
    if (access("/proc/self/fd", X_OK) != 0) return nullptr;
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !file) close(fd);
    return file;
}

/// Opens the copy of `target` and removes the abandoned ones.
Copy OpenCopy(const std::filesystem::path& target, const std::string& beside) {
    const std::filesystem::path folder = target.parent_path();
    Copy copy = {OpenUnnamed(folder), false};
    if (!copy.file) copy = {std::fopen(beside.c_str(), "wbxe"), true};
    if (copy.file) {
        // The new file's time is the folder's clock.
        struct stat made;
        if (fstat(fileno(copy.file), &made) == 0) RemoveAbandonedCopies(target, made.st_mtime);
        return copy;
    }
    // Another writer's copy of the same name is never taken over, nor one that may be being written still. But a
    // process may have the same id on every run, as in a container, so a copy of this name that a killed run left
    // goes by the rules of every other copy, and then the name is tried once more. A folder that takes no new file
    // has no copy removed either, and that is the cause to tell.
    if (errno != EEXIST || faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return copy;
    const std::optional<time_t> now = FolderNow(folder);
    if (!now) return copy;
    RemoveAbandonedCopies(target, *now);
    copy.file = std::fopen(beside.c_str(), "wbxe");
    return copy;
}

/// Gives the copy its name, `beside`, unless it has it already.
bool NameCopy(Copy& copy, const std::string& beside) {
    if (copy.named) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fileno(copy.file));
    copy.named = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, beside.c_str(), AT_SYMLINK_FOLLOW) == 0;
    return copy.named;
}

std::optional<std::vector<uint8_t>> ReadPath(const std::string& path, off_t max_bytes, bool whole) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    auto bytes = ReadOpenFile(fd, max_bytes, whole);
    const int reason = errno;
    close(fd);
    errno = reason;
    return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) { return ReadPath(path, kMaxFileBytes, true); }

std::optional<std::vector<uint8_t>> ReadFileStart(const std::string& path, size_t max_bytes) {
    return ReadPath(path, static_cast<off_t>(std::min<size_t>(max_bytes, kMaxFileBytes)), false);
}

bool WriteToFile(FILE* file, std::span<const uint8_t> bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write) {
    const std::string target = FollowLinks(path);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    // Renaming would succeed over a device or a write-protected file too, so both are ruled out here.
    if (exists && (!RequireRegular(old) || access(target.c_str(), W_OK) != 0)) return false;

    const std::filesystem::path absolute = std::filesystem::absolute(target);
    const std::string beside = target + "." + std::to_string(getpid()) + ".part";
    Copy copy = OpenCopy(absolute, beside);
    if (!copy.file) return false;
    if (exists) fchmod(fileno(copy.file), old.st_mode & kPermissionBits);

    const bool written =
        write(copy.file) && std::fflush(copy.file) == 0 && fsync(fileno(copy.file)) == 0 && NameCopy(copy, beside);
    const int write_error = errno;
    if (std::fclose(copy.file) == 0 && written && std::rename(beside.c_str(), target.c_str()) == 0) return true;

    const int reason = written ? errno : write_error;
    if (copy.named) std::remove(beside.c_str());
    errno = reason;
    return false;
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    return ReplaceFile(path, [bytes](FILE* file) { return WriteToFile(file, bytes); });
}
