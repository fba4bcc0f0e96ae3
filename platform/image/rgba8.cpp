// The pixel converters. A converter is a packer, which turns one colour into one element; the loops that read each
// format are shared, and are compiled anew for each packer so that nothing is decided per pixel.
#include <array>
#include <cstddef>

#include "platform/image/image.h"

namespace {

// Borrows the caller's pointers for one conversion. The two palette fields are read only for the
// palette formats, so their values do not matter for the others.
struct Source {
    VYK_ImageFormat format;
    int width;
    int height;
    const void* pixels;
    int palette_size;
    const void* palette;
};

const uint8_t* Bytes(const void* data) { return static_cast<const uint8_t*>(data); }

/// Channels of 16 bits, whatever the depth of the image.
struct Color {
    // Each channel runs from 0 to 65535 and is held in 32 bits, so the weighted sum in
    // PackLuminance cannot overflow.
    uint32_t r, g, b, a;
};

constexpr uint32_t kFullChannel = UINT16_MAX;
/// One step of an 8-bit channel in 16 bits.
constexpr uint32_t kByteStep = kFullChannel / UINT8_MAX;

// Green and alpha keep their places and only red and blue trade theirs. Red 0xFFFF, green 0x8080,
// blue 0 and alpha 0xFFFF pack to 0xFF0080FF as AABBGGRR and to 0xFFFF8000 as AARRGGBB.
template <int RedShift, int BlueShift>
struct ColorPacker {
    // The element for an index that the palette does not reach: transparent black.
    static constexpr uint32_t kBeyondPalette = 0;
    uint32_t operator()(Color c) const {
        // The low byte is dropped, not rounded. An 8-bit sample comes back exactly, because
        // ReadColor stores the same byte in both halves.
        return c.r >> 8 << RedShift | c.g >> 8 << 8 | c.b >> 8 << BlueShift | c.a >> 8 << 24;
    }
};
using PackAabbggrr = ColorPacker<0, 16>;
using PackAarrggbb = ColorPacker<16, 0>;

struct PackLuminance {
    // Luminance zero above three full bytes, whatever low_bytes holds.
    static constexpr uint32_t kBeyondPalette = 0x00FFFFFF;
    uint32_t low_bytes;
    uint32_t operator()(Color c) const {
        constexpr uint32_t kDivisor = (2 + 3 + 1) * kByteStep;
        // Weighs red, green and blue 2:3:1 and ignores alpha. The divisor is 6 * 257 = 1542, and
        // adding half of it rounds to nearest: white gives (393210 + 771) / 1542 = 255, pure red
        // 85.
        return low_bytes | (2 * c.r + 3 * c.g + c.b + kDivisor / 2) / kDivisor << 24;
    }
};

/// One or two channels are grey, and an even number ends with alpha.
template <int Channels, int SampleBytes>
Color ReadColor(const uint8_t* pixel) {
    const auto sample = [pixel](int channel) -> uint32_t {
        const uint8_t* bytes = pixel + channel * SampleBytes;
        // Two-byte samples are big-endian: 0x12, 0x34 reads as 0x1234. With one byte both indexes
        // name the same byte, so 0x80 widens to 0x8080 and 0xFF to the full 0xFFFF.
        return bytes[0] << 8 | bytes[SampleBytes - 1];
    };
    const uint32_t alpha = Channels % 2 == 0 ? sample(Channels - 1) : kFullChannel;
    // Grey must return here, since the line below would read samples that a grey pixel does not
    // have.
    if constexpr (Channels <= 2) return {sample(0), sample(0), sample(0), alpha};
    return {sample(0), sample(1), sample(2), alpha};
}

// Takes the pixels as one unbroken run, with no padding between rows. Reading byte by byte also
// means that 16-bit samples need no alignment.
template <int Channels, int SampleBytes, typename Element, typename Packer>
void ConvertSamples(Element* dst, const Source& source, Packer pack) {
    const uint8_t* pixels = Bytes(source.pixels);
    // The cast comes before the product, so a large image is not multiplied in int.
    const size_t count = static_cast<size_t>(source.width) * source.height;
    for (size_t i = 0; i < count; ++i)
        dst[i] = pack(ReadColor<Channels, SampleBytes>(pixels + i * Channels * SampleBytes));
}

/// Pixels of one value of `Bits` bits each, whose elements are worked out once per value.
template <int Bits, typename Element, typename ElementOf>
void ConvertByTable(Element* dst, const Source& source, ElementOf element_of) {
    constexpr int kValues = 1 << Bits;
    constexpr int kPerByte = 8 / Bits;
    std::array<uint32_t, kValues> table;
    for (int value = 0; value < kValues; ++value) table[value] = element_of(value);

    const auto unpack = [&](uint8_t byte, int count) {
        // The leftmost pixel sits in the highest bits. With 2 bits, 0x1B shifts by 6, 4, 2 and 0
        // and yields the values 0, 1, 2, 3. dst moves on across calls, so the output has no gaps
        // between rows.
        for (int i = 1; i <= count; ++i) *dst++ = table[(byte >> (8 - i * Bits)) % kValues];
    };
    const int whole_bytes = source.width / kPerByte;
    const int left_over = source.width % kPerByte;
    const uint8_t* byte = Bytes(source.pixels);
    for (int y = 0; y < source.height; ++y) {
        for (int i = 0; i < whole_bytes; ++i) unpack(*byte++, kPerByte);
        // Each row starts on a new byte. A row of 10 one-bit pixels takes one whole byte and two
        // pixels of a second, whose other six bits are skipped.
        if (left_over > 0) unpack(*byte++, left_over);
    }
}

template <int Bits, typename Element, typename Packer>
void ConvertGreyLevels(Element* dst, const Source& source, Packer pack) {
    ConvertByTable<Bits>(dst, source, [&](uint32_t level) {
        // The division is exact for 1, 2 and 4 bits, so the top level is full white: 2 bits give
        // steps of 21845, hence 0, 21845, 43690 and 65535.
        const uint32_t grey = level * (kFullChannel / ((1 << Bits) - 1));
        return pack({grey, grey, grey, kFullChannel});
    });
}

template <int Bits, typename Element, typename Packer>
void ConvertIndices(Element* dst, const Source& source, Packer pack) {
    constexpr int kEntryBytes = 4;
    ConvertByTable<Bits>(dst, source, [&](int index) {
        // The table covers every value that the bits can hold, even when the palette is shorter,
        // so this check keeps the read below inside the palette.
        if (index >= source.palette_size) return Packer::kBeyondPalette;
        return pack(ReadColor<kEntryBytes, 1>(Bytes(source.palette) + index * kEntryBytes));
    });
}

template <typename Element, typename Packer>
void Convert(Element* dst, const Source& source, Packer pack) {
    switch (source.format) {
        case VYK_RGB8: return ConvertSamples<3, 1>(dst, source, pack);
        case VYK_RGB16: return ConvertSamples<3, 2>(dst, source, pack);
        case VYK_RGBA8: return ConvertSamples<4, 1>(dst, source, pack);
        case VYK_RGBA16: return ConvertSamples<4, 2>(dst, source, pack);
        case VYK_LUMINANCE1: return ConvertGreyLevels<1>(dst, source, pack);
        case VYK_LUMINANCE2: return ConvertGreyLevels<2>(dst, source, pack);
        case VYK_LUMINANCE4: return ConvertGreyLevels<4>(dst, source, pack);
        case VYK_LUMINANCE8: return ConvertSamples<1, 1>(dst, source, pack);
        case VYK_LUMINANCE16: return ConvertSamples<1, 2>(dst, source, pack);
        case VYK_LUMINANCE_ALPHA8: return ConvertSamples<2, 1>(dst, source, pack);
        case VYK_LUMINANCE_ALPHA16: return ConvertSamples<2, 2>(dst, source, pack);
        // Both variants share a loop, because alpha is taken from the four-byte palette entry
        // either way.
        case VYK_PALETTE1:
        case VYK_PALETTE1_ALPHA: return ConvertIndices<1>(dst, source, pack);
        case VYK_PALETTE2:
        case VYK_PALETTE2_ALPHA: return ConvertIndices<2>(dst, source, pack);
        case VYK_PALETTE4:
        case VYK_PALETTE4_ALPHA: return ConvertIndices<4>(dst, source, pack);
        case VYK_PALETTE8:
        case VYK_PALETTE8_ALPHA: return ConvertIndices<8>(dst, source, pack);
        // Leaves dst untouched.
        case VYK_BADFORMAT: return;
    }
}

}  // namespace

void Convert_UI32_AABBGGRR(uint32_t* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                           const void* palette) {
    Convert(dst, {format, w, h, pixels, pal_size, palette}, PackAabbggrr{});
}

void Convert_UI32_AARRGGBB(uint32_t* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                           const void* palette) {
    Convert(dst, {format, w, h, pixels, pal_size, palette}, PackAarrggbb{});
}

// Where unsigned long has 64 bits, each element fills one whole long and its upper half is zero.
void Convert_UL_AARRGGBB(unsigned long* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                         const void* palette) {
    Convert(dst, {format, w, h, pixels, pal_size, palette}, PackAarrggbb{});
}

void ConvertLuminance_UI32_LLZZYYXX(uint32_t* dst, const uint8_t xyz[3], VYK_ImageFormat format, int w, int h,
                                    const void* pixels, int pal_size, const void* palette) {
    // A null xyz gives zeros; {0x11, 0x22, 0x33} gives 0x332211.
    const uint32_t low_bytes = xyz ? xyz[0] | xyz[1] << 8 | xyz[2] << 16 : 0;
    Convert(dst, {format, w, h, pixels, pal_size, palette}, PackLuminance{low_bytes});
}
