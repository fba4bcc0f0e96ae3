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

/// Has `write` fill a new file beside `path`, flushes it to disk, renames it over `path` and syncs the folder, so that
/// the rename lasts through a power cut. When `write` returns false or any step up to the rename fails, the old file is
/// whole and the new one is gone; when only the folder's sync fails, the new file is in place but may not last. A
/// symbolic link is followed, and the old file's permissions are kept.
///
/// The new file has no name while it is written where the file system allows that, so a killed save leaves nothing;
/// it is named "<path>.XXXXXX.part" (six random letters and digits) just before the rename, and elsewhere from the
/// start, the name being drawn anew whenever it is taken, as mkstemp does, so that no two copies ever meet. A copy that
/// nobody has written for an hour by the file system's clock, as the new copy's time tells it, a plain file of this
/// user's with no other name under exactly such a name, is taken for one that a killed save left, and removed. No other
/// file is touched, and no folder's time is set.
[[nodiscard]] bool ReplaceFile(const std::string& path, const std::function<bool(FILE*)>& write);
[[nodiscard]] bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes);
