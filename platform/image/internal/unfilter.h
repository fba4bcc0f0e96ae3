// The row filters of PNG, private to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Turns rows of a filter byte and `row_bytes` filtered bytes into plain rows of `row_bytes`, in place. `pixel_bytes`
/// is the size of a pixel, rounded up. False if a row names an unknown filter.
[[nodiscard]] bool Unfilter(std::vector<uint8_t>& rows, size_t row_bytes, size_t pixel_bytes);
