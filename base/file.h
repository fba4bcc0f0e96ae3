// Whole files, read into memory and replaced in one step. After a failure `errno` says why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

/// The content of a regular file. Anything else (a folder, a pipe, a device) is refused, since reading it might
/// never end, and so is a file of more than a gigabyte.
std::optional<std::vector<uint8_t>> ReadFile(const std::string& path);
/// The first `max_bytes` of a regular file, however large it is, or all of a shorter one. Refuses what ReadFile
/// refuses, but for the size.
std::optional<std::vector<uint8_t>> ReadFileStart(const std::string& path, size_t max_bytes);

/// Writes all of `bytes` to an open file; false when that failed.
[[nodiscard]] bool WriteToFile(FILE* file, std::span<const uint8_t> bytes);

/// Has `write` fill a new file beside `path`, flushes it to disk and renames it over `path`. When `write` returns false
/// or any step fails, the old file is whole and the new one is gone. A symbolic link is followed, and the old file's
/// permissions are kept.
///
/// The new file has no name while it is written where the file system allows that, so a killed save leaves nothing;
/// it is named "<path>.<process id>.part" just before the rename, and elsewhere from the start. Such a copy that nobody
/// has written for an hour by the folder's clock, a plain file of this user's under exactly that name, is taken for one
/// that a killed save left, and removed, whatever its process id: also this process's own, which a program gets again
/// on every run where it runs alone in its own pid namespace, as in a container. No other file is touched, nor a copy
/// of that name that may be written still (then the save fails with EEXIST, or with EACCES where the folder takes no
/// new file). When the name of this process's copy is taken, the folder is marked as changed to learn its clock.
[[nodiscard]] bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write);
[[nodiscard]] bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);
