#include "base/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
constexpr std::string_view kCopySuffix = ".part";
/// A copy is named "<file>.<random>.part", the random part being this many of these characters, as mkstemp makes
/// them: some 5.7e10 names, so that a name already taken is met only by chance, and then another one is drawn.
constexpr size_t kRandomCharacters = 6;
constexpr std::string_view kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
/// Draws of a new name before the save gives up with EEXIST, which chance alone never reaches.
constexpr int kNameDraws = 100;

/// Whether `name` is exactly the name that a replacement of `file` gives its copy: "<file>.<random>.part".
bool IsNameOfCopy(std::string_view name, std::string_view file) {
    if (name.size() != file.size() + 1 + kRandomCharacters + kCopySuffix.size() || !name.starts_with(file) ||
        name[file.size()] != '.' || !name.ends_with(kCopySuffix))
        return false;
    return name.substr(file.size() + 1, kRandomCharacters).find_first_not_of(kNameCharacters) == std::string_view::npos;
}

/// Removes the copies of `target` that replacements left when they were killed before their rename, which nothing
/// else would ever remove. Whether a copy's writer still runs cannot be told (it may run in another pid namespace or
/// on another host of a network folder), so only a copy that nobody has written for an hour by `now`, the file
/// system's own clock, goes. A name that is not exactly one of ours, a file of another user's, anything that is not a
/// plain file, and a file with another name too, stay.
void RemoveAbandonedCopies(const std::filesystem::path& target, time_t now) {
    const std::string file = target.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& copy = entry->path();
        if (!IsNameOfCopy(copy.filename().string(), file)) continue;
        struct stat status;
        if (lstat(copy.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
            status.st_nlink == 1 && now - status.st_mtime >= kAbandonedAfterSeconds)
            unlink(copy.c_str());
    }
}

/// Calls `take(name)` with new names for a copy of `target` until one is not taken already, as mkstemp does, and
/// leaves the name that `take` took in `name`. False, with errno set, when `take` failed for another reason.
template <typename Take>
bool TakeNewName(const std::string& target, std::string& name, Take take) {
    for (int draw = 0; draw < kNameDraws; ++draw) {
        uint8_t random[kRandomCharacters];
        if (getrandom(random, sizeof random, 0) != sizeof random) break;
        name = target + '.';
        for (const uint8_t byte : random) name += kNameCharacters[byte % kNameCharacters.size()];
        name += kCopySuffix;
        if (take(name)) return true;
        if (errno != EEXIST) break;
    }
    name.clear();  // errno tells why: EEXIST when every name drawn was taken.
    return false;
}

/// The new content of `target` while it is written: a file without a name where the file system makes one, so that a
/// killed save leaves nothing, or else a named copy beside it.
struct Copy {
    FILE* file = nullptr;
    std::string name;  ///< Its name beside the target, once it has one; then it is ours to remove.
};

/// A file without a name in `folder`, where the file system makes one; else -1.
int OpenUnnamed(const std::filesystem::path& folder) {
    // The name is given through /proc, which an unnamed file needs.
    if (access("/proc/self/fd", X_OK) != 0) return -1;
    return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

/// Opens the copy of `target` and removes the abandoned ones.
Copy OpenCopy(const std::filesystem::path& target) {
    Copy copy;
    int fd = OpenUnnamed(target.parent_path());
    if (fd < 0)
        TakeNewName(target.string(), copy.name, [&fd](const std::string& name) {
            fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            return fd >= 0;
        });
    if (fd < 0) return copy;
    // The new file's time is the file system's clock, which on a network folder need not be this host's.
    struct stat made;
    if (fstat(fd, &made) == 0) RemoveAbandonedCopies(target, made.st_mtime);
    copy.file = fdopen(fd, "wb");
    if (!copy.file) {
        const int reason = errno;
        close(fd);
        if (!copy.name.empty()) unlink(copy.name.c_str());
        errno = reason;
    }
    return copy;
}

/// Gives the copy of `target` its name, unless it has one already.
bool NameCopy(Copy& copy, const std::filesystem::path& target) {
    if (!copy.name.empty()) return true;
    const std::string self = "/proc/self/fd/" + std::to_string(fileno(copy.file));
    return TakeNewName(target.string(), copy.name, [&self](const std::string& name) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

/// Makes a rename in `folder` last through a power cut. A folder that this user may not read cannot be opened to be
/// synced, and a file system that cannot sync a folder says EINVAL; both keep the rename as their system does.
bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int reason = errno;
    close(fd);
    errno = reason;
    return synced;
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
    Copy copy = OpenCopy(absolute);
    if (!copy.file) return false;
    if (exists) fchmod(fileno(copy.file), old.st_mode & kPermissionBits);

    const bool written =
        write(copy.file) && std::fflush(copy.file) == 0 && fsync(fileno(copy.file)) == 0 && NameCopy(copy, absolute);
    const int write_error = errno;
    if (std::fclose(copy.file) == 0 && written && std::rename(copy.name.c_str(), target.c_str()) == 0)
        return SyncFolder(absolute.parent_path());

    const int reason = written ? errno : write_error;
    if (!copy.name.empty()) std::remove(copy.name.c_str());
    errno = reason;
    return false;
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    return ReplaceFile(path, [bytes](FILE* file) { return WriteToFile(file, bytes); });
}
