// The input's first byte says what the rest is: 0 a PNG file, 1 a byte each for the width, the height, the depth and
// the colour type, then a part with further chunks, then filtered rows, which are repeated to fill the image. What is
// decoded goes through every converter.
#include <array>
#include <string_view>

#include "base/assertion.h"
#include "platform/image/internal/pngdec.h"
#include "tests/fuzz/entry.h"

namespace {

/// The decoder verifies no checksum.
void WriteChunk(ByteWriter& file, std::string_view type, std::span<const uint8_t> data) {
    WriteU32BE(file, data.size());
    WriteBytes(file, AsBytes(type));
    WriteBytes(file, data);
    WriteU32BE(file, 0);
}

ByteWriter FilledFile(ByteReader in) {
    constexpr int kSideLimit = 64;
    const int width = ReadU8(in) % kSideLimit, height = ReadU8(in) % kSideLimit;
    ByteWriter header;
    WriteU32BE(header, width);
    WriteU32BE(header, height);
    WriteLE(header, std::array<uint8_t, 5>{ReadU8(in), ReadU8(in)});

    ByteWriter file;
    WriteBytes(file, AsBytes("\x89PNG\r\n\x1A\n"));
    WriteChunk(file, "IHDR", header);
    pngdec_image* image = pngdec_new_from_bytes(file.data(), file.size());
    const size_t row_bytes = pngdec_header(image) == PNGDEC_OK ? (width * pngdec_get_bpp(image) + 7) / 8 : 0;
    pngdec_free(image);

    WriteBytes(file, ReadPart(in));
    ByteWriter zlib_stream = {0x78, 0x01};
    WriteDeflated(zlib_stream, Repeated(in.rest, height * (1 + row_bytes)));
    WriteChunk(file, "IDAT", zlib_stream);
    return file;
}

void Convert(const pngdec_image* image) {
    const VYK_ImageFormat format = pngdec_get_format(image);
    const int w = pngdec_get_width(image), h = pngdec_get_height(image);
    const int pal_size = pngdec_get_pal_size(image);
    const uint8_t* palette = pngdec_get_pal_buffer(image);
    // The decoder's own buffer has room to spare, in which reading too far would go unnoticed.
    const std::vector<uint8_t> pixels(pngdec_get_buffer(image), pngdec_get_buffer(image) + pngdec_get_size(image));

    std::vector<uint32_t> narrow(static_cast<size_t>(w) * h);
    std::vector<unsigned long> wide(narrow.size());
    ConvertLuminance_UI32_LLZZYYXX(narrow.data(), nullptr, format, w, h, pixels.data(), pal_size, palette);
    Convert_UI32_AABBGGRR(narrow.data(), format, w, h, pixels.data(), pal_size, palette);
    Convert_UI32_AARRGGBB(narrow.data(), format, w, h, pixels.data(), pal_size, palette);
    Convert_UL_AARRGGBB(wide.data(), format, w, h, pixels.data(), pal_size, palette);
    ASSERT(narrow.back() == wide.back());
}

}  // namespace

void Fuzz(ByteReader in) {
    const ByteWriter file = ReadU8(in) % 2 == 0 ? ByteWriter(in.rest.begin(), in.rest.end()) : FilledFile(in);
    pngdec_image* image = pngdec_new_from_bytes(file.data(), file.size());
    if (pngdec_decode(image) == PNGDEC_OK) Convert(image);
    pngdec_free(image);
}
