// Images: vykLoadImage decodes a PNG file and lends its pixels to a callback just as the file stores them, and the
// converters turn any of those layouts into 32-bit pixels. Neither needs a window or a GL context.
//
// Rows run from top to bottom and each starts on a byte boundary. 16-bit samples are big-endian; samples smaller than a
// byte are packed from its top bit. A palette has room for 256 entries of four bytes {R, G, B, A}, of which the first
// `pal_size` count.
#pragma once

#include <cstdint>

enum VYK_ImageFormat : int {
    VYK_BADFORMAT = 0,
    VYK_RGB8,
    VYK_RGB16,
    VYK_RGBA8,
    VYK_RGBA16,
    VYK_LUMINANCE1,
    VYK_LUMINANCE2,
    VYK_LUMINANCE4,
    VYK_LUMINANCE8,
    VYK_LUMINANCE16,
    VYK_LUMINANCE_ALPHA8,
    VYK_LUMINANCE_ALPHA16,
    VYK_PALETTE1,
    VYK_PALETTE2,
    VYK_PALETTE4,
    VYK_PALETTE8,
    VYK_PALETTE1_ALPHA,
    VYK_PALETTE2_ALPHA,
    VYK_PALETTE4_ALPHA,
    VYK_PALETTE8_ALPHA,
};

/// Receives a decoded image of at least one pixel. `pixels` and `palette` last only for the call.
using ImageFn = void (*)(void* cookie, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                         const void* palette);

/// Decodes the file and calls `cb` once. Returns false, silently and without a call, when the file cannot be read, is
/// no PNG, is damaged or is interlaced.
bool vykLoadImage(const char* path, void* cookie, ImageFn cb);

// Each converter writes w x h elements to `dst`, top row first; its name spells an element from the top byte down.
// A 16-bit sample gives its high byte, and an index beyond the palette gives 0. VYK_BADFORMAT writes nothing.

/// Bytes R, G, B, A in memory, as a GL texture takes them.
void Convert_UI32_AABBGGRR(uint32_t* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                           const void* palette);
void Convert_UI32_AARRGGBB(uint32_t* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                           const void* palette);
/// One pixel in each unsigned long, as an X11 icon takes them.
void Convert_UL_AARRGGBB(unsigned long* dst, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                         const void* palette);
/// The luminance (2R + 3G + B) / 6 in the top byte, over the three bytes of `xyz` (zeros if it is null). The image's
/// alpha is ignored, and an index beyond the palette gives 0x00FFFFFF.
void ConvertLuminance_UI32_LLZZYYXX(uint32_t* dst, const uint8_t xyz[3], VYK_ImageFormat format, int w, int h,
                                    const void* pixels, int pal_size, const void* palette);
