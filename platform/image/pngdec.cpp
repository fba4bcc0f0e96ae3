/*
 * Decodes a PNG held in memory into a record. pngdec_header checks the signature and the header
 * fields; pngdec_decode runs it if need be, then walks the chunks to fill the palette and join the
 * compressed data, and finally inflates and unfilters the rows. Each step returns false through
 * Fail, which stores the error that makes later calls return early. The source bytes are let go
 * after the decoding attempt, while pixels and palette stay until the record is freed.
 * vykLoadImage wraps the whole sequence for one file.
 */
#include "platform/image/internal/pngdec.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <span>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "base/inflate.h"
#include "platform/image/internal/unfilter.h"

namespace {

enum ColorType : uint32_t { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };
// A record moves from kNew to kHeaderRead to kDecoded. A failure does not advance it; the stored
// error is what stops further work.
enum class DecoderState { kDecoded, kHeaderRead, kNew };

constexpr std::string_view kSignature = "\x89PNG\r\n\x1A\n";
/// The signature, and the IHDR chunk up to its checksum.
constexpr size_t kHeaderBytes = 29;
constexpr size_t kChunkTypeBytes = 4;
constexpr size_t kChecksumBytes = 4;
/// PNG keeps every size and length below 2^31.
constexpr uint32_t kMaxPngNumber = INT32_MAX;
/// A file of half a megabyte can inflate to four thousand million pixels, and its users need bytes for each. This
/// allows 5,792 on a side.
constexpr uint64_t kMaxPixels = 1 << 25;
/// Set in the first letter of the type of a chunk that a reader may skip.
constexpr char kAncillaryBit = 0x20;
constexpr size_t kMaxPaletteSize = 256;
constexpr size_t kPlteEntryBytes = 3;
constexpr size_t kPaletteEntryBytes = 4;
constexpr size_t kPaletteAlpha = 3;

// Pairs that are not listed are rejected, such as kRgb at depth 4. The palette formats with alpha
// are absent because the header cannot tell them apart; ReadChunks switches to them later.
constexpr struct {
    ColorType color_type;
    uint32_t depth;
    VYK_ImageFormat format;
} kFormats[] = {
    {kRgb, 8, VYK_RGB8},
    {kRgb, 16, VYK_RGB16},
    {kRgba, 8, VYK_RGBA8},
    {kRgba, 16, VYK_RGBA16},
    {kGrey, 1, VYK_LUMINANCE1},
    {kGrey, 2, VYK_LUMINANCE2},
    {kGrey, 4, VYK_LUMINANCE4},
    {kGrey, 8, VYK_LUMINANCE8},
    {kGrey, 16, VYK_LUMINANCE16},
    {kGreyAlpha, 8, VYK_LUMINANCE_ALPHA8},
    {kGreyAlpha, 16, VYK_LUMINANCE_ALPHA16},
    {kIndexed, 1, VYK_PALETTE1},
    {kIndexed, 2, VYK_PALETTE2},
    {kIndexed, 4, VYK_PALETTE4},
    {kIndexed, 8, VYK_PALETTE8},
};

}  // namespace

struct pngdec_image {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t color_type = kRgba;
    uint32_t color_depth = 8;
    VYK_ImageFormat format = VYK_RGBA8;
    std::vector<uint8_t> buffer;
    pngdec_error error = PNGDEC_OK;
    uint32_t error_line = 0;
    DecoderState state = DecoderState::kNew;
    // A view only: it shows `owned_source` or the caller's bytes, and is emptied once decoding has
    // been tried.
    std::span<const uint8_t> source;
    std::vector<uint8_t> owned_source;  ///< What `source` shows, if it came from a file.
    // The larger of the colour count and the alpha count, since either chunk can extend the
    // palette.
    size_t palette_size = 0;
    size_t transparency_count = 0;
    std::array<uint8_t, kMaxPaletteSize * kPaletteEntryBytes> palette{};
};

namespace {

/// Records the error and returns false.
bool Fail(pngdec_image& image, pngdec_error error, uint32_t line = __builtin_LINE()) {
    image.error = error;
    image.error_line = line;
    return false;
}

VYK_ImageFormat FormatOf(uint32_t color_type, uint32_t depth) {
    for (const auto& entry : kFormats)
        if (entry.color_type == color_type && entry.depth == depth) return entry.format;
    return VYK_BADFORMAT;
}

bool ReadHeader(pngdec_image& image) {
    ByteReader in{image.source};
    // The 29 bytes are 8 of signature, 4 of length, 4 of type and 13 of fields, so this one size
    // check covers every read below.
    if (image.source.size() < kHeaderBytes || AsText(ReadBytes(in, kSignature.size())) != kSignature)
        return Fail(image, PNGDEC_NOT_PNG);
    ReadU32BE(in);  // The chunk's length, which the format fixes.
    if (AsText(ReadBytes(in, kChunkTypeBytes)) != "IHDR") return Fail(image, PNGDEC_MALFORMED);

    image.width = ReadU32BE(in);
    image.height = ReadU32BE(in);
    image.color_depth = ReadU8(in);
    image.color_type = ReadU8(in);
    image.format = FormatOf(image.color_type, image.color_depth);
    const uint8_t compression_method = ReadU8(in);
    const uint8_t filter_method = ReadU8(in);
    const uint8_t interlace_method = ReadU8(in);

    if (image.format == VYK_BADFORMAT) return Fail(image, PNGDEC_UNSUPPORTED_FORMAT);
    if (compression_method != 0 || filter_method != 0) return Fail(image, PNGDEC_MALFORMED);
    if (interlace_method != 0) return Fail(image, PNGDEC_INTERLACED);
    // A zero side would leave no pixels. The upper limit also lets both sides fit the int
    // parameters of the callback.
    for (const uint32_t side : {image.width, image.height})
        if (side == 0 || side > kMaxPngNumber) return Fail(image, PNGDEC_MALFORMED);
    image.state = DecoderState::kHeaderRead;
    return true;
}

/// New entries are opaque black, so that the colours and their transparency may come in either order.
void GrowPalette(pngdec_image& image, size_t size) {
    // Only entries being added are touched, so an alpha that was stored earlier survives when the
    // colours arrive after it.
    for (; image.palette_size < size; ++image.palette_size)
        image.palette[image.palette_size * kPaletteEntryBytes + kPaletteAlpha] = UINT8_MAX;
}

bool ReadPalette(pngdec_image& image, std::span<const uint8_t> colors) {
    const size_t count = colors.size() / kPlteEntryBytes;
    // 770 bytes still divide to 256 entries and are caught by the remainder of 2, while 771 bytes
    // make 257 entries and are caught by the count.
    if (count > kMaxPaletteSize || colors.size() % kPlteEntryBytes != 0) return Fail(image, PNGDEC_MALFORMED);
    GrowPalette(image, count);
    for (size_t i = 0; i < count; ++i)
        std::copy_n(&colors[i * kPlteEntryBytes], kPlteEntryBytes, &image.palette[i * kPaletteEntryBytes]);
    return true;
}

bool ReadTransparency(pngdec_image& image, std::span<const uint8_t> alphas) {
    if (alphas.size() > kMaxPaletteSize) return Fail(image, PNGDEC_MALFORMED);
    // With 2 colours and 4 alphas the palette ends up with 4 entries, the last two black with the
    // alphas given here.
    GrowPalette(image, alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i) image.palette[i * kPaletteEntryBytes + kPaletteAlpha] = alphas[i];
    image.transparency_count = alphas.size();
    return true;
}

/// Takes in the palette, and joins the image data in `compressed`.
bool ReadChunks(pngdec_image& image, ByteWriter& compressed) {
    ByteReader in{image.source};
    // Skips what ReadHeader has already taken in, along with the IHDR checksum.
    ReadBytes(in, kHeaderBytes + kChecksumBytes);
    while (!in.rest.empty()) {
        const uint32_t length = ReadU32BE(in);
        const std::string_view type = AsText(ReadBytes(in, kChunkTypeBytes));
        const auto data = ReadBytes(in, length);
        ReadBytes(in, kChecksumBytes);
        // One test covers the four reads above and must come before `type` and `data` are used;
        // `type[0]` below relies on a complete type.
        if (in.failed || length > kMaxPngNumber) return Fail(image, PNGDEC_MALFORMED);

        if (type == "IEND") break;
        if (type == "IDAT") {
            WriteBytes(compressed, data);
        } else if (type == "PLTE") {
            if (!ReadPalette(image, data)) return false;
        } else if (type == "tRNS") {
            if (!ReadTransparency(image, data)) return false;
        } else if (!(type[0] & kAncillaryBit)) {
            // "tEXt" begins with 0x74, which has the bit, and is skipped. A type that begins with
            // "A", 0x41, lacks it and stops the decoding.
            return Fail(image, PNGDEC_UNSUPPORTED);
        }
    }
    // Done after the loop, when all chunks have been seen. The sum relies on both palette runs of
    // the enum having the same order: VYK_PALETTE4 is 2 past VYK_PALETTE1 and becomes
    // VYK_PALETTE4_ALPHA.
    if (image.color_type == kIndexed && image.transparency_count > 0)
        image.format = static_cast<VYK_ImageFormat>(image.format - VYK_PALETTE1 + VYK_PALETTE1_ALPHA);
    return true;
}

/// Whether the two bytes of RFC 1950 announce a plain deflate stream.
bool ReadZlibHeader(ByteReader& in) {
    constexpr int kCheckDivisor = 31;
    constexpr int kDeflateMethod = 8;
    constexpr int kMaxWindowField = 7;
    constexpr int kPresetDictionaryBit = 0x20;
    const uint16_t header = ReadU16BE(in);
    const int window_field = header >> 12;
    const int method = header >> 8 & 0xF;
    // The common header 0x789C passes: 30876 is 31 * 996, the method is 8, the window field is 7
    // and the dictionary bit is clear.
    return !in.failed && header % kCheckDivisor == 0 && method == kDeflateMethod && window_field <= kMaxWindowField &&
           !(header & kPresetDictionaryBit);
}

bool ReadPixels(pngdec_image& image, std::span<const uint8_t> compressed) {
    const uint64_t bits_per_pixel = pngdec_get_bpp(&image);
    // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The 64-bit operand
    // keeps the product from overflowing.
    const uint64_t row_bytes = (image.width * bits_per_pixel + 7) / 8;
    // Must come before Inflate, because the size requested there grows with the dimensions that
    // the file claims.
    if (uint64_t{image.width} * image.height > kMaxPixels) return Fail(image, PNGDEC_OUT_OF_MEMORY);

    ByteReader in{compressed};
    if (!ReadZlibHeader(in)) return Fail(image, PNGDEC_MALFORMED);
    // Every row is preceded by its filter byte, hence the 1 + row_bytes.
    auto rows = Inflate(in.rest, image.height * (1 + row_bytes));
    if (!rows) return Fail(image, PNGDEC_MALFORMED);
    // Filters work on whole bytes, so a 1-bit pixel counts as 1 byte, and a pixel of three 16-bit
    // samples as 6.
    if (!Unfilter(*rows, row_bytes, (bits_per_pixel + 7) / 8)) return Fail(image, PNGDEC_MALFORMED);
    image.buffer = std::move(*rows);
    return true;
}

}  // namespace

pngdec_image* pngdec_new_from_file(const char* path) {
    auto* image = new pngdec_image;
    if (auto bytes = ReadFile(path)) {
        image->owned_source = std::move(*bytes);
        image->source = image->owned_source;
    } else {
        // errno is read directly after the failed ReadFile, before another call can change it.
        Fail(*image, errno == EFBIG ? PNGDEC_OUT_OF_MEMORY : PNGDEC_NOT_FOUND);
    }
    return image;
}

pngdec_image* pngdec_new_from_bytes(const void* data, unsigned long size) {
    return new pngdec_image{.source = {static_cast<const uint8_t*>(data), size}};
}

void pngdec_free(pngdec_image* image) { delete image; }

pngdec_error pngdec_header(pngdec_image* image) {
    // Parses at most once: after a success the state has moved on, and after a failure the error
    // is set.
    if (image->error == PNGDEC_OK && image->state == DecoderState::kNew) ReadHeader(*image);
    return image->error;
}

pngdec_error pngdec_decode(pngdec_image* image) {
    // A second call on a decoded record returns here, which matters because its source is already
    // gone.
    if (pngdec_header(image) != PNGDEC_OK || image->state != DecoderState::kHeaderRead) return image->error;
    ByteWriter compressed;
    if (ReadChunks(*image, compressed) && ReadPixels(*image, compressed)) image->state = DecoderState::kDecoded;
    image->source = {};
    // Assigning a new vector releases the file's memory, whereas clear() would keep the capacity.
    image->owned_source = std::vector<uint8_t>();
    return image->error;
}

pngdec_error pngdec_get_error(const pngdec_image* image) { return image->error; }
uint32_t pngdec_get_error_line(const pngdec_image* image) { return image->error_line; }
uint32_t pngdec_get_width(const pngdec_image* image) { return image->width; }
uint32_t pngdec_get_height(const pngdec_image* image) { return image->height; }
VYK_ImageFormat pngdec_get_format(const pngdec_image* image) { return image->format; }

// Until a header has been read, the record's defaults describe 8-bit RGBA, so this gives 4.
uint32_t pngdec_get_components(const pngdec_image* image) {
    switch (image->color_type) {
        case kGrey:
        case kIndexed: return 1;
        case kGreyAlpha: return 2;
        case kRgb: return 3;
        case kRgba: return 4;
        default: return 0;
    }
}

uint32_t pngdec_get_bitdepth(const pngdec_image* image) { return image->color_depth; }
uint32_t pngdec_get_bpp(const pngdec_image* image) { return image->color_depth * pngdec_get_components(image); }
uint32_t pngdec_get_pixelsize(const pngdec_image* image) { return pngdec_get_bpp(image) + pngdec_get_bpp(image) % 8; }

const uint8_t* pngdec_get_buffer(const pngdec_image* image) {
    return image->buffer.empty() ? nullptr : image->buffer.data();
}

uint64_t pngdec_get_size(const pngdec_image* image) { return image->buffer.size(); }
const uint8_t* pngdec_get_pal_buffer(const pngdec_image* image) { return image->palette.data(); }
uint32_t pngdec_get_pal_size(const pngdec_image* image) { return image->palette_size; }

// The record owns the pixels and the palette and is freed right after the callback, so a callback
// that needs them longer has to copy them.
bool vykLoadImage(const char* path, void* cookie, ImageFn cb) {
    pngdec_image* image = pngdec_new_from_file(path);
    const bool decoded = pngdec_decode(image) == PNGDEC_OK;
    if (decoded) {
        cb(cookie, pngdec_get_format(image), pngdec_get_width(image), pngdec_get_height(image),
           pngdec_get_buffer(image), pngdec_get_pal_size(image), pngdec_get_pal_buffer(image));
    }
    pngdec_free(image);
    return decoded;
}
