/*
 * Encodes an image in memory as a PNG, then writes it out in one go. The signature is followed by
 * a header chunk, a single data chunk with the zlib-compressed rows and an empty end chunk, in the
 * order that the format demands.
 */
#include "assets/packer/internal/images/png.h"

#include <libdeflate.h>

#include "assets/packer/internal/files.h"
#include "base/assertion.h"
#include "base/bytes.h"

namespace {

constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColorBit = 2;
constexpr uint8_t kAlphaBit = 4;
constexpr uint8_t kNoFilter = 0;

void WriteChunk(ByteWriter& out, std::string_view type, std::span<const uint8_t> data) {
    WriteU32BE(out, static_cast<uint32_t>(data.size()));
    // The length counts the data alone, but the checksum also covers the type, so it starts here.
    const size_t start = out.size();
    WriteBytes(out, AsBytes(type));
    WriteBytes(out, data);
    WriteU32BE(out, libdeflate_crc32(0, &out[start], out.size() - start));
}

ByteWriter Header(const Image& image) {
    ByteWriter header;
    WriteU32BE(header, image.width);
    WriteU32BE(header, image.height);
    WriteU8(header, kBitDepth);
    // The bits add up to colour type 0 for grey, 2 for RGB and 6 for RGBA.
    WriteU8(header, (image.format != PixelFormat::kGrey ? kColorBit : 0) |
                        (image.format == PixelFormat::kRgba ? kAlphaBit : 0));
    constexpr uint8_t kPlainMethods[] = {0, 0, 0};  // Of compression, filtering and interlacing.
    WriteBytes(header, kPlainMethods);
    return header;
}

ByteWriter Scanlines(const Image& image) {
    const size_t row_bytes = static_cast<size_t>(image.width) * static_cast<int>(image.format);
    // The loop below slices the bytes by this size, so the two must agree.
    ASSERT(image.bytes.size() == row_bytes * image.height);
    ByteWriter lines;
    for (int row = 0; row < image.height; ++row) {
        // Each row is preceded by its filter type, so 128 RGB pixels take 385 bytes.
        WriteU8(lines, kNoFilter);
        WriteBytes(lines, std::span(image.bytes).subspan(row * row_bytes, row_bytes));
    }
    return lines;
}

}  // namespace

void WritePng(const std::filesystem::path& path, const Image& image) {
    ByteWriter png;
    WriteBytes(png, AsBytes("\x89PNG\r\n\x1a\n"));
    WriteChunk(png, "IHDR", Header(image));
    WriteChunk(png, "IDAT", Compress(Scanlines(image), Wrapper::kZlib));
    WriteChunk(png, "IEND", {});
    WriteOutput(path, png);
}
