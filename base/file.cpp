#include "base/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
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

/// The process that wrote the copy `name` of the file `file`, if that is what the name is.
std::optional<pid_t> WriterOfCopy(std::string_view name, std::string_view file) {
    constexpr std::string_view kSuffix = ".part";
    if (!name.starts_with(file) || !name.ends_with(kSuffix) || name.size() <= file.size() + 1 + kSuffix.size() ||
        name[file.size()] != '.')
        return std::nullopt;
    const std::string_view digits = name.substr(file.size() + 1, name.size() - file.size() - 1 - kSuffix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (!std::isdigit(static_cast<unsigned char>(digits[0])) || error != std::errc() ||
        end != digits.data() + digits.size())
        return std::nullopt;
    return pid;
}

/// Removes the copies of `target` that replacements left when they were killed before their rename, which nothing
/// else would ever remove. A copy whose writer still runs, a file of another user's and anything that is not a plain
/// file stay.
void RemoveCopiesOfKilledWriters(const std::filesystem::path& target) {
    const std::string file = target.filename().string();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(target.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& copy = entry->path();
        const auto writer = WriterOfCopy(copy.filename().string(), file);
        if (!writer || *writer == getpid() || kill(*writer, 0) == 0 || errno != ESRCH) continue;
        struct stat status;
        if (lstat(copy.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
            unlink(copy.c_str());
    }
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

    RemoveCopiesOfKilledWriters(std::filesystem::absolute(target));
    const std::string beside = target + "." + std::to_string(getpid()) + ".part";
    std::remove(beside.c_str());
    FILE* file = std::fopen(beside.c_str(), "wbxe");
    if (!file) return false;
    if (exists) fchmod(fileno(file), old.st_mode & kPermissionBits);

    const bool written = write(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    const int write_error = errno;
    if (std::fclose(file) == 0 && written && std::rename(beside.c_str(), target.c_str()) == 0) return true;

    const int reason = written ? errno : write_error;
    std::remove(beside.c_str());
    errno = reason;
    return false;
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
    return ReplaceFile(path, [bytes](FILE* file) { return WriteToFile(file, bytes); });
}
