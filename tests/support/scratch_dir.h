// An empty folder that is the working directory while the object lives, and is then removed with all that is in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    /// Creates a file, and the folders that lead to it.
    void Write(const std::filesystem::path& name, std::span<const uint8_t> content) const;
    void Write(const std::filesystem::path& name, std::string_view content) const;
    /// Makes the file or folder `name` of the folder `source` appear here, for reading.
    void Link(const std::filesystem::path& source, const std::filesystem::path& name) const;

    std::filesystem::path path;
    std::filesystem::path previous = std::filesystem::current_path();
};
