// libpng writes the files and is the judge of what they hold.
#include "platform/image/image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "platform/image/internal/pngdec.h"
#include "tests/support/scratch_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Decoder = std::unique_ptr<pngdec_image, decltype(&pngdec_free)>;

// The first two fields tell libpng what to write, and `format` is what the decoder must then
// report. Palette kinds with and without alpha differ only in the tRNS chunk.
struct Kind {
    int color_type;
    int depth;
    VYK_ImageFormat format;
};

constexpr Kind kRgb8 = {PNG_COLOR_TYPE_RGB, 8, VYK_RGB8};
constexpr Kind kPalette4Alpha = {PNG_COLOR_TYPE_PALETTE, 4, VYK_PALETTE4_ALPHA};
constexpr Kind kKinds[] = {
    kRgb8,
    {PNG_COLOR_TYPE_RGB, 16, VYK_RGB16},
    {PNG_COLOR_TYPE_RGBA, 8, VYK_RGBA8},
    {PNG_COLOR_TYPE_RGBA, 16, VYK_RGBA16},
    {PNG_COLOR_TYPE_GRAY, 1, VYK_LUMINANCE1},
    {PNG_COLOR_TYPE_GRAY, 2, VYK_LUMINANCE2},
    {PNG_COLOR_TYPE_GRAY, 4, VYK_LUMINANCE4},
    {PNG_COLOR_TYPE_GRAY, 8, VYK_LUMINANCE8},
    {PNG_COLOR_TYPE_GRAY, 16, VYK_LUMINANCE16},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 8, VYK_LUMINANCE_ALPHA8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16, VYK_LUMINANCE_ALPHA16},
    {PNG_COLOR_TYPE_PALETTE, 1, VYK_PALETTE1},
    {PNG_COLOR_TYPE_PALETTE, 2, VYK_PALETTE2},
    {PNG_COLOR_TYPE_PALETTE, 4, VYK_PALETTE4},
    {PNG_COLOR_TYPE_PALETTE, 8, VYK_PALETTE8},
    {PNG_COLOR_TYPE_PALETTE, 1, VYK_PALETTE1_ALPHA},
    {PNG_COLOR_TYPE_PALETTE, 2, VYK_PALETTE2_ALPHA},
    kPalette4Alpha,
    {PNG_COLOR_TYPE_PALETTE, 8, VYK_PALETTE8_ALPHA},
};

/// Random pixels, in many short IDAT chunks behind a text chunk.
Bytes WriteWithLibpng(const Kind& kind, int w, int h, int filters = PNG_ALL_FILTERS, int level = 9) {
    // The seed depends on width and format alone, so a failure can be repeated, and the filters of
    // one kind and width are tried on the same pixels.
    std::mt19937 random(w * 100 + kind.format);
    const auto random_bytes = [&random](size_t count) {
        Bytes bytes(count);
        for (uint8_t& byte : bytes) byte = random();
        return bytes;
    };
    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const auto append = [](png_structp self, png_bytep data, size_t size) {
        WriteBytes(*static_cast<Bytes*>(png_get_io_ptr(self)), {data, size});
    };
    png_set_write_fn(png, &file, append, [](png_structp) {});
    // Limits an IDAT chunk to 50 bytes, so the decoder has to join the stream across chunk
    // borders.
    png_set_compression_buffer_size(png, 50);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, w, h, kind.depth, kind.color_type, PNG_INTERLACE_NONE, 0, 0);
    png_set_filter(png, 0, filters);
    if (kind.color_type == PNG_COLOR_TYPE_PALETTE) {
        // One colour for each value that an index can take, so random rows cannot point beyond the
        // palette.
        const int size = 1 << kind.depth;
        png_set_PLTE(png, info, reinterpret_cast<const png_color*>(random_bytes(3 * size).data()), size);
        // Relies on the alpha palettes coming behind the plain ones in the enum. Half of the
        // colours get an alpha, 8 of 16 at 4 bits, and PNG makes the rest opaque.
        if (kind.format >= VYK_PALETTE1_ALPHA) png_set_tRNS(png, info, random_bytes(size).data(), size / 2, nullptr);
    }
    png_write_info(png, info);
    // The length is given, since the text holds a NUL. DamageIsNamed looks for this chunk by its
    // type.
    png_write_chunk(png, AsBytes("tEXt").data(), AsBytes({"a\0b", 3}).data(), 3);
    for (int y = 0; y < h; ++y) png_write_row(png, random_bytes(png_get_rowbytes(png, info)).data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

/// R, G, B and A of every pixel, 16 bits each.
std::vector<std::array<uint16_t, 4>> ReadWithLibpng(const Bytes& file) {
    ByteReader in{file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, [](png_structp self, png_bytep data, size_t size) {
        std::copy_n(ReadBytes(*static_cast<ByteReader*>(png_get_io_ptr(self)), size).data(), size, data);
    });
    png_read_info(png, info);
    // Turns palettes and small grey depths into full samples, and tRNS into an alpha channel. An
    // 8-bit sample is repeated, so 0xAB becomes 0xABAB.
    png_set_expand_16(png);
    png_set_gray_to_rgb(png);
    // Applies only to images that have no alpha by now.
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    // PNG stores 16-bit samples with the high byte first, so the swap suits a little-endian
    // machine.
    png_set_swap(png);
    png_read_update_info(png, info);
    const size_t w = png_get_image_width(png, info);
    std::vector<std::array<uint16_t, 4>> pixels(w * png_get_image_height(png, info));
    for (size_t i = 0; i < pixels.size(); i += w) png_read_row(png, reinterpret_cast<png_bytep>(&pixels[i]), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// The result keeps the error for pngdec_get_error. Some callers pass a temporary, so the decoder
// must not need the file's bytes after this returns.
Decoder Decode(const Bytes& file) {
    Decoder decoder(pngdec_new_from_bytes(file.data(), file.size()), pngdec_free);
    pngdec_decode(decoder.get());
    return decoder;
}

void ExpectSamePixelsAsLibpng(const Bytes& file, VYK_ImageFormat format, int w, int h) {
    const Decoder decoder = Decode(file);
    ASSERT_EQ(pngdec_get_error(decoder.get()), PNGDEC_OK);
    ASSERT_EQ(pngdec_get_format(decoder.get()), format);
    // Rows are rounded up to whole bytes: 37 pixels of 1 bit take (37 + 7) / 8 = 5.
    ASSERT_EQ(pngdec_get_size(decoder.get()), h * ((w * pngdec_get_bpp(decoder.get()) + 7) / 8));

    const uint8_t* pixels = pngdec_get_buffer(decoder.get());
    const uint8_t* palette = pngdec_get_pal_buffer(decoder.get());
    const int pal_size = pngdec_get_pal_size(decoder.get());
    const uint8_t xyz[] = {1, 2, 3};
    std::vector<uint32_t> abgr(w * h), argb(w * h), luminance(w * h);
    std::vector<unsigned long> icon(w * h);
    Convert_UI32_AABBGGRR(abgr.data(), format, w, h, pixels, pal_size, palette);
    Convert_UI32_AARRGGBB(argb.data(), format, w, h, pixels, pal_size, palette);
    Convert_UL_AARRGGBB(icon.data(), format, w, h, pixels, pal_size, palette);
    ConvertLuminance_UI32_LLZZYYXX(luminance.data(), xyz, format, w, h, pixels, pal_size, palette);

    const auto expected = ReadWithLibpng(file);
    for (int i = 0; i < w * h; ++i) {
        const auto [r16, g16, b16, a16] = expected[i];
        // Keeps the high byte, which gives an 8-bit sample back unchanged and cuts a 16-bit one.
        const uint32_t r = r16 / 256, g = g16 / 256, b = b16 / 256, a = a16 / 256;
        ASSERT_EQ(abgr[i], a << 24 | b << 16 | g << 8 | r) << "pixel " << i;
        ASSERT_EQ(argb[i], a << 24 | r << 16 | g << 8 | b) << "pixel " << i;
        // An unsigned long may have 64 bits, so this also demands that the upper half is 0.
        ASSERT_EQ(icon[i], argb[i]) << "pixel " << i;
        // The three bytes of `xyz` fill the low bytes in order, the 1 lowest.
        ASSERT_EQ(luminance[i] & 0xFFFFFF, 0x030201u) << "pixel " << i;
        // The weights 1/3, 1/2 and 1/6 add up to 1, and 257 maps 65,535 to 255. The tolerance
        // demands rounding to the nearest value and accepts either neighbour at a half.
        ASSERT_NEAR(luminance[i] >> 24, (r16 / 3.0 + g16 / 2.0 + b16 / 6.0) / 257, 0.5001) << "pixel " << i;
    }
}

TEST(Png, EveryFormatAndFilterAgreesWithLibpng) {
    for (const Kind& kind : kKinds) {
        for (const int filter : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH}) {
            // At less than 8 bits a pixel, odd widths leave a part of the last byte unused: 37
            // pixels of 1 bit use 5 bits of the fifth byte.
            for (const int w : {1, 3, 16, 37}) {
                SCOPED_TRACE(testing::Message()
                             << "format " << kind.format << ", filter " << filter << ", width " << w);
                ExpectSamePixelsAsLibpng(WriteWithLibpng(kind, w, 23, filter), kind.format, w, 23);
            }
        }
    }
}

TEST(Png, ACutFileIsRefusedUnlessOnlyItsEndMarkIsMissing) {
    const Bytes file = WriteWithLibpng(kPalette4Alpha, 21, 13);
    // The end chunk has no data, only 4 bytes each of length, type and CRC.
    constexpr size_t kEndChunkBytes = 12;
    for (size_t size = 0; size < file.size(); ++size) {
        const Decoder decoder = Decode(Bytes(file.begin(), file.begin() + size));
        const bool complete = size == file.size() - kEndChunkBytes;
        // 29 bytes are the signature (8), the header chunk's length and type (8) and its data
        // (13). A cut inside the end chunk is malformed, though the pixels before it are whole.
        const pngdec_error expected = complete ? PNGDEC_OK : size < 29 ? PNGDEC_NOT_PNG : PNGDEC_MALFORMED;
        EXPECT_EQ(pngdec_get_error(decoder.get()), expected) << size;
        EXPECT_EQ(pngdec_get_buffer(decoder.get()) != nullptr, complete) << size;
    }
}

TEST(Png, DamageIsNamed) {
    using namespace std::string_view_literals;
    // Without compression, the first row filter follows 2 bytes of zlib and 5 of deflate header.
    const Bytes intact = WriteWithLibpng(kRgb8, 4, 3, PNG_FILTER_NONE, 0);
    // Points at the chunk's type, so its length field begins 4 bytes earlier. A capital first
    // letter makes a chunk critical, which is why "T" turns this one into an unknown critical
    // chunk.
    const size_t text = AsText(intact).find("tEXt");
    const size_t zlib = AsText(intact).find("IDAT") + 4;
    const struct {
        const char* what;
        // From the file's start. The header has its type at 12, width at 16, height at 20, depth
        // at 24, and the compression, filter and interlace methods at 26 to 28. Numbers are
        // big-endian, so 19 and 23 are the low bytes of width and height.
        size_t offset;
        // Needs the sv suffix where it holds a NUL, since a plain literal would end there.
        std::string_view bytes;
        // RGB of 4096 x 4096 passes the size limit and fails for want of data, while 8192 x 8192
        // is refused for its size. The zlib header 0x7800 is no multiple of 31. 0x7820 is one, 31
        // * 992, but has the dictionary bit set.
        pngdec_error error;
    } cases[] = {
        {"signature", 1, "Q", PNGDEC_NOT_PNG},
        {"first chunk is not the header", 12, "IDAT", PNGDEC_MALFORMED},
        {"no width", 19, "\0"sv, PNGDEC_MALFORMED},
        {"no height", 23, "\0"sv, PNGDEC_MALFORMED},
        {"width beyond an int", 16, "\x80", PNGDEC_MALFORMED},
        {"size beyond 32 bits", 16, "\0\1\0\0\0\1\0\0"sv, PNGDEC_OUT_OF_MEMORY},
        {"too many pixels", 16, "\0\0\x20\0\0\0\x20\0"sv, PNGDEC_OUT_OF_MEMORY},
        {"megabytes that the data cannot fill", 16, "\0\0\x10\0\0\0\x10\0"sv, PNGDEC_MALFORMED},
        {"stream one row short", 23, "\4", PNGDEC_MALFORMED},
        {"stream one row long", 23, "\2", PNGDEC_MALFORMED},
        {"4-bit RGB", 24, "\4", PNGDEC_UNSUPPORTED_FORMAT},
        {"compression method", 26, "\1", PNGDEC_MALFORMED},
        {"filter method", 27, "\1", PNGDEC_MALFORMED},
        {"interlace", 28, "\1", PNGDEC_INTERLACED},
        {"unknown critical chunk", text, "T", PNGDEC_UNSUPPORTED},
        {"chunk beyond the file", text - 4, "\xFF\xFF\xFF\xFF", PNGDEC_MALFORMED},
        {"zlib check", zlib, "\x78\x00"sv, PNGDEC_MALFORMED},
        {"zlib preset dictionary", zlib, "\x78\x20", PNGDEC_MALFORMED},
        {"last row filter there is", zlib + 7, "\4", PNGDEC_OK},
        {"unknown row filter", zlib + 7, "\5", PNGDEC_MALFORMED},
    };
    for (const auto& c : cases) {
        Bytes file = intact;
        // The CRC behind the changed bytes stays as it was. The case that expects PNGDEC_OK
        // therefore counts on the decoder not comparing it.
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + c.offset);
        EXPECT_EQ(pngdec_get_error(Decode(file).get()), c.error) << c.what;
    }
}

TEST(Png, PaletteChunksAreBounded) {
    const struct {
        std::string_view type;
        // A palette has at most 256 colours of 3 bytes, 768 in all. 771 is one colour too many,
        // and 4 is no multiple of 3. A tRNS chunk has one byte a colour.
        uint32_t length;
        pngdec_error error;
    } cases[] = {
        {"PLTE", 768, PNGDEC_OK}, {"PLTE", 771, PNGDEC_MALFORMED}, {"PLTE", 4, PNGDEC_MALFORMED},
        {"tRNS", 256, PNGDEC_OK}, {"tRNS", 257, PNGDEC_MALFORMED},
    };
    for (const auto& c : cases) {
        Bytes chunk;
        WriteU32BE(chunk, c.length);
        WriteBytes(chunk, AsBytes(c.type));
        // The 4 more bytes stand where the CRC belongs.
        WriteBytes(chunk, Bytes(c.length + 4));
        Bytes file = WriteWithLibpng(kPalette4Alpha, 2, 2);
        // 33 is the signature (8) and the whole header chunk (25). The new chunk thus comes before
        // the file's own PLTE and tRNS, which must still be accepted after it.
        file.insert(file.begin() + 33, chunk.begin(), chunk.end());
        EXPECT_EQ(pngdec_get_error(Decode(file).get()), c.error) << c.type << c.length;
    }
}

TEST(Png, LoadImageCallsBackOnlyForAGoodFile) {
    ScratchDir dir;
    dir.Write("good.png", WriteWithLibpng(kPalette4Alpha, 5, 7));
    dir.Write("text.png", "This is long enough for a header, but no image.");
    std::vector<int> seen;
    const ImageFn note = [](void* cookie, VYK_ImageFormat format, int w, int h, const void*, int colors, const void*) {
        *static_cast<std::vector<int>*>(cookie) = {format, w, h, colors};
    };
    // Text instead of an image, no file, and a directory.
    for (const char* path : {"text.png", "missing.png", "."}) EXPECT_FALSE(vykLoadImage(path, &seen, note)) << path;
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(vykLoadImage("good.png", &seen, note));
    // A 4-bit palette has 16 colours.
    EXPECT_EQ(seen, (std::vector<int>{VYK_PALETTE4_ALPHA, 5, 7, 16}));
    // A missing file still yields a decoder object, and the error comes from decoding.
    EXPECT_EQ(pngdec_decode(Decoder(pngdec_new_from_file("missing.png"), pngdec_free).get()), PNGDEC_NOT_FOUND);
}

TEST(Converters, AnIndexBeyondThePaletteIsTransparent) {
    const uint8_t green[] = {0, 255, 0, 7};
    const uint8_t indices[] = {0, 1};
    std::vector<uint32_t> out(2);
    // Index 0 gives green with alpha 7, 0x0700FF00. Index 1 is not below the palette size of 1, so
    // its pixel is 0.
    Convert_UI32_AABBGGRR(out.data(), VYK_PALETTE8, 2, 1, indices, 1, green);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x0700FF00, 0}));
    // Green counts half, and 127.5 is rounded up to 0x80 in the top byte. With a null `xyz` the
    // low bytes are 0 for the colour in the palette and 0xFFFFFF for the index beyond it.
    ConvertLuminance_UI32_LLZZYYXX(out.data(), nullptr, VYK_PALETTE8, 2, 1, indices, 1, green);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x80000000, 0x00FFFFFF}));
}

}  // namespace
