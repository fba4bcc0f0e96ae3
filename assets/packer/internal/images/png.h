// The packer's PNG writer: 8 bits to a channel, no interlacing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

/// The value is the number of channels.
enum class PixelFormat { kGrey = 1, kRgb = 3, kRgba = 4 };

struct Image {
    int width;
    int height;
    PixelFormat format;
    std::vector<uint8_t> bytes;  ///< Pixel after pixel, the top row first.
};

void WritePng(const std::filesystem::path& path, const Image& image);
