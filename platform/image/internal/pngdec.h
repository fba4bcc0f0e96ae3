// The PNG decoder behind vykLoadImage. It reads every colour type and depth, but no interlaced file, and delivers the
// samples as they are stored (see image.h). Checksums are not verified.
//
// Make a record, decode it, read the result through the accessors, free it. The first error stays in the record and
// stops every later step.
#pragma once

#include <cstdint>

#include "platform/image/image.h"

struct pngdec_image;

enum pngdec_error : uint32_t {
    PNGDEC_OK = 0,
    PNGDEC_OUT_OF_MEMORY = 1,  ///< The file is too large to hold, or has more than 2^25 pixels.
    PNGDEC_NOT_FOUND = 2,
    PNGDEC_NOT_PNG = 3,
    PNGDEC_MALFORMED = 4,
    PNGDEC_UNSUPPORTED = 5,  ///< An unknown chunk that may not be skipped.
    PNGDEC_INTERLACED = 6,
    PNGDEC_UNSUPPORTED_FORMAT = 7,
};

/// A file that cannot be read gives a record with its error set.
pngdec_image* pngdec_new_from_file(const char* path);
/// The bytes stay the caller's and must last until they have been decoded.
pngdec_image* pngdec_new_from_bytes(const void* data, unsigned long size);
void pngdec_free(pngdec_image* image);

/// Reads size and format only. Whether a palette has transparency is known only after decoding.
pngdec_error pngdec_header(pngdec_image* image);
pngdec_error pngdec_decode(pngdec_image* image);

pngdec_error pngdec_get_error(const pngdec_image* image);
/// The line of the decoder's source that raised the error.
uint32_t pngdec_get_error_line(const pngdec_image* image);

uint32_t pngdec_get_width(const pngdec_image* image);
uint32_t pngdec_get_height(const pngdec_image* image);
VYK_ImageFormat pngdec_get_format(const pngdec_image* image);
/// Samples per pixel; 0 for an unknown colour type.
uint32_t pngdec_get_components(const pngdec_image* image);
/// Bits per sample.
uint32_t pngdec_get_bitdepth(const pngdec_image* image);
/// Bits per pixel.
uint32_t pngdec_get_bpp(const pngdec_image* image);
/// Bits per pixel plus their remainder modulo 8.
uint32_t pngdec_get_pixelsize(const pngdec_image* image);

/// The pixels, or null until they have been decoded, and their size in bytes.
const uint8_t* pngdec_get_buffer(const pngdec_image* image);
uint64_t pngdec_get_size(const pngdec_image* image);
/// The palette and the number of its entries that count.
const uint8_t* pngdec_get_pal_buffer(const pngdec_image* image);
uint32_t pngdec_get_pal_size(const pngdec_image* image);
