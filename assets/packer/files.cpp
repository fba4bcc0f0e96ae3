/*
 * Gives the packer's stages their file access and compression. Failures of reading, listing and
 * writing go to Fail, which ends the process, so callers need not check a result. Compress works
 * purely in memory and leaves the writing to its caller.
 */
#include "assets/packer/internal/files.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "base/assertion.h"
#include "base/bytes.h"
#include "base/file.h"

void Fail(const std::string& place, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", place.c_str(), message.c_str());
    std::_Exit(EXIT_FAILURE);  // Not exit: a leak checker would bury the message under what is still in use.
}

std::vector<std::filesystem::path> ListSources(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".txt") paths.push_back(entry.path());
    // A folder that cannot be opened gives an iterator already at its end, so the loop adds
    // nothing and the error surfaces here.
    if (error) Fail(folder, error.message());
    // A directory is listed in no particular order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<uint8_t> ReadInput(const std::filesystem::path& path) {
    auto bytes = ReadFile(path);
    if (!bytes) Fail(path, "cannot be read");
    return std::move(*bytes);
}

void MakeFoldersFor(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) Fail(path.parent_path(), error.message());
}

void WriteOutput(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    MakeFoldersFor(path);
    std::ofstream file(path, std::ios::binary);
    file << AsText(bytes);
    // Closing flushes the last buffered bytes, so the test has to follow it. A file that never
    // opened is caught there too.
    file.close();
    if (!file) Fail(path, "cannot be written");
}

std::vector<uint8_t> Compress(std::span<const uint8_t> bytes, Wrapper wrapper) {
    constexpr int kLevel = 6;
    libdeflate_compressor* const compressor = libdeflate_alloc_compressor(kLevel);
    ASSERT(compressor);
    // Gzip is the larger wrapper, so its bound serves both.
    std::vector<uint8_t> packed(libdeflate_gzip_compress_bound(compressor, bytes.size()));
    const auto compress = wrapper == Wrapper::kGzip ? libdeflate_gzip_compress : libdeflate_zlib_compress;
    // The call returns the size it wrote, so this cuts off the unused end of the buffer.
    packed.resize(compress(compressor, bytes.data(), bytes.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(compressor);
    return packed;
}
