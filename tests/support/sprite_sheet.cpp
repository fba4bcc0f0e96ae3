/*
 * Lays out layers as the raw bytes of a sprite sheet, which PlainSpriteFile then passes through
 * Gzip to get a whole file.
 */
#include "tests/support/sprite_sheet.h"

#include <libdeflate.h>

#include "base/bytes.h"

std::vector<uint8_t> SheetContent(int width, int height, const std::vector<SheetLayer>& layers) {
    constexpr std::array<uint8_t, 3> kUnpainted = {255, 0, 255};
    ByteWriter out;
    WriteI32LE(out, -1);
    WriteI32LE(out, static_cast<int>(layers.size()));
    for (const SheetLayer& layer : layers) {
        WriteI32LE(out, width);
        WriteI32LE(out, height);
        // Cells go column by column, each from the top. Short or missing rows are filled with
        // spaces.
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const uint8_t glyph =
                    y < std::ssize(layer.rows) && x < std::ssize(layer.rows[y]) ? layer.rows[y][x] : ' ';
                WriteU32LE(out, glyph);
                WriteLE(out, layer.fg);
                // A '~' keeps its glyph and foreground; only its background changes.
                WriteLE(out, glyph == '~' ? kUnpainted : layer.bk);
            }
        }
    }
    return out;
}

std::vector<uint8_t> Gzip(std::span<const uint8_t> content) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(1);
    // Sized for the worst case, then cut to the length that was really written.
    std::vector<uint8_t> file(libdeflate_gzip_compress_bound(compressor, content.size()));
    file.resize(libdeflate_gzip_compress(compressor, content.data(), content.size(), file.data(), file.size()));
    libdeflate_free_compressor(compressor);
    return file;
}

std::vector<uint8_t> PlainSpriteFile(int width, int height, const std::vector<std::string>& layout) {
    const auto filled = [=](char glyph) { return std::vector<std::string>(height, std::string(width, glyph)); };
    // The layers in order: the layout, the height digits, and the picture.
    return Gzip(SheetContent(width, height, {{layout}, {filled('0')}, {filled('#'), {255, 0, 0}, {0, 0, 255}}}));
}
