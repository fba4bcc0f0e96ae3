/*
 * Undoes the PNG row filters in place, turning rows that each begin with a filter byte into bare
 * rows packed end to end. Unfilter goes from the top down, because a prediction reads the restored
 * row above, and UnfilterRow picks the predictor that AddPrediction adds to each byte. An unknown
 * filter byte ends the work with false and leaves the buffer partly converted.
 */
#include "platform/image/internal/unfilter.h"

#include <cstdlib>
#include <cstring>
#include <span>

namespace {

// The values are the filter bytes found in the data, so the order is fixed.
enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// Ties go to left, then up. For left 10, up 20 and up_left 12 the estimate is 18, the distances
// are 8, 2 and 6, and up wins.
int PredictPaeth(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int off_left = std::abs(estimate - left);
    const int off_up = std::abs(estimate - up);
    const int off_up_left = std::abs(estimate - up_left);
    if (off_left <= off_up && off_left <= off_up_left) return left;
    return off_up <= off_up_left ? up : up_left;
}

/// Adds predict(left, up, up_left) to every byte. Neighbours left of the first pixel count as zero.
template <typename Predict>
void AddPrediction(std::span<uint8_t> row, const uint8_t* above, size_t pixel_bytes, Predict predict) {
    // Sums wrap modulo 256, as the filters require: 200 + 100 stores 44.
    for (size_t i = 0; i < pixel_bytes; ++i) row[i] += predict(0, above[i], 0);
    for (size_t i = pixel_bytes; i < row.size(); ++i)
        row[i] += predict(row[i - pixel_bytes], above[i], above[i - pixel_bytes]);
}

bool UnfilterRow(uint8_t filter, std::span<uint8_t> row, const uint8_t* above, size_t pixel_bytes) {
    const auto add = [&](auto predict) { AddPrediction(row, above, pixel_bytes, predict); };
    switch (filter) {
        case kNone: break;
        case kSub: add([](int left, int, int) { return left; }); break;
        case kUp: add([](int, int up, int) { return up; }); break;
        case kAverage: add([](int left, int up, int) { return (left + up) / 2; }); break;
        case kPaeth: add([](int left, int up, int up_left) { return PredictPaeth(left, up, up_left); }); break;
        default: return false;
    }
    return true;
}

}  // namespace

bool Unfilter(std::vector<uint8_t>& rows, size_t row_bytes, size_t pixel_bytes) {
    const size_t height = rows.size() / (1 + row_bytes);
    const std::vector<uint8_t> zeros(row_bytes);
    const uint8_t* above = zeros.data();
    for (size_t y = 0; y < height; ++y) {
        // A row only ever moves down over filter bytes that have been used, never over a row still to come.
        const uint8_t* filtered = &rows[y * (1 + row_bytes)];
        // Must be read before the move, which overwrites it in the first row.
        const uint8_t filter = filtered[0];
        uint8_t* row = &rows[y * row_bytes];
        std::memmove(row, filtered + 1, row_bytes);
        if (!UnfilterRow(filter, {row, row_bytes}, above, pixel_bytes)) return false;
        above = row;
    }
    rows.resize(height * row_bytes);
    return true;
}
