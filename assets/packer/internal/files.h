// How the packer reads, writes and gives up. It stops at the first mistake and names it as a compiler would:
//
//     assets/sprites/hero.txt:12: unknown colour 'Q'
//
// so whatever returns has succeeded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

/// Prints the message and ends the packer with a failure. `place` is a file, or a file and a line.
[[noreturn]] void Fail(const std::string& place, const std::string& message);

/// The .txt files of `folder`, sorted by name.
std::vector<std::filesystem::path> ListSources(const std::filesystem::path& folder);
std::vector<uint8_t> ReadInput(const std::filesystem::path& path);

/// Makes the folders that a file at `path` needs.
void MakeFoldersFor(const std::filesystem::path& path);
void WriteOutput(const std::filesystem::path& path, std::span<const uint8_t> bytes);

enum class Wrapper { kGzip, kZlib };

/// `bytes` deflated. The gzip header carries neither a time nor a name.
std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, Wrapper wrapper);
