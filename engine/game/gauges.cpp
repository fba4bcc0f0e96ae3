// The two gauges at the top of the frame: a red one that grows from the left, and its blue mirror image.
//
// A gauge is four rows high at its root and tapers to its tip in four segments:
//
//      ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
//     ▐┌────────┐░░░░░░░▒▓▌
//     ▐  50%       ▄▄▄▄▀▀▀
//      ▀▄▄▄▄▄▄▀▀▀▀▀
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/game/game.h"
#include "engine/game/internal/canvas.h"
#include "engine/game/internal/overlays.h"

namespace {

constexpr int kShortestGauge = 10;
/// The two columns of a gauge's length that its caps take.
constexpr int kCapColumns = 2;
constexpr int kTextLength = 4;
constexpr int kSegments = 4;

struct Look {
    int direction;  ///< In which the gauge grows: 1 to the right, -1 to the left.
    uint8_t fill;
    uint8_t gleam;       ///< The line along the top of the fill,
    uint8_t root_gleam;  ///< and its corners.
    uint8_t end_gleam;
};

constexpr uint8_t kDarkBlue = PaletteIndex(0, 0, 3);
constexpr uint8_t kLightBlue = PaletteIndex(1, 1, 5);
constexpr uint8_t kCyan = PaletteIndex(1, 5, 5);

// The light comes from the left for both.
constexpr Look kLeftLook = {1, kDarkRed, kLightRed, kYellow, kLightRed};
constexpr Look kRightLook = {-1, kDarkBlue, kLightBlue, kLightBlue, kCyan};

/// What both gauges show. Cells count from the root, cell 0; the segments follow it.
struct Reading {
    std::array<int, kSegments> segment_end;  ///< The last cell of each.
    int filled;                              ///< Cells, from the root.
    int percent;
    char text[16] = "    ";  ///< Of which kTextLength bytes show, a terminator included.

    int Tip() const { return segment_end.back(); }
    int SegmentOf(int i) const {
        return static_cast<int>(std::lower_bound(segment_end.begin(), segment_end.end(), i) - segment_end.begin());
    }
};

Reading Measure(int frame_width, double level) {
    const int length = (frame_width - 2 * kButtonsSlide) / 3;
    Reading reading = {.filled = static_cast<int>((length - kCapColumns) * level + 0.5),
                       .percent = static_cast<int>(100 * level + 0.5)};
    std::snprintf(reading.text, sizeof reading.text, reading.percent == 100 ? "%d%%" : " %d%%", reading.percent);

    // What is left over after an even split goes to the segments nearest the tip.
    const int spare = std::max(length - kShortestGauge, 0);
    int end = 0;
    for (int segment = 0; segment < kSegments; ++segment) {
        const int shortest = segment == 0 ? kTextLength : 1;
        end += shortest + (spare + segment) / kSegments;
        reading.segment_end[segment] = end;
    }
    return reading;
}

AnsiCell GleamCell(const Reading& reading, const Look& look, int i) {
    if (i >= reading.filled) {
        const bool before_tip = i == reading.Tip() - 1 && i > reading.segment_end[2];
        if (i == 0 || i == reading.Tip()) return {kBlack, kDarkGrey, kGlyphDarkShade};
        return {kBlack, kDarkGrey, i == 1 || before_tip ? kGlyphMediumShade : kGlyphLightShade};
    }
    const int towards_tip = look.direction > 0 ? kArmRight : kArmLeft;
    const int towards_root = kArmsAcross & ~towards_tip;
    if (reading.filled == 1) return {look.gleam, look.fill, ','};
    if (i == 0) return {look.root_gleam, look.fill, LineGlyph(kArmDown | towards_tip)};
    if (i == reading.filled - 1) return {look.end_gleam, look.fill, LineGlyph(kArmDown | towards_root)};
    return {look.gleam, look.fill, LineGlyph(kArmsAcross)};
}

uint8_t Background(const Reading& reading, const Look& look, int i) {
    return i < reading.filled ? look.fill : kDarkGrey;
}

AnsiCell TextCell(const Reading& reading, const Look& look, int i) {
    const bool empty = i >= reading.filled;
    const uint8_t bk = Background(reading, look, i);
    if (i == 0) return {kBlack, bk, empty ? kGlyphMediumShade : uint8_t{' '}};
    if (i == 1 && empty && reading.percent < 100) return {kBlack, bk, kGlyphLightShade};
    if (i > kTextLength) return {kWhite, bk, ' '};
    return {kWhite, bk, static_cast<uint8_t>(reading.text[look.direction > 0 ? i - 1 : kTextLength - i])};
}

void PaintColumn(CellGrid grid, int x, const Reading& reading, const Look& look, int i) {
    const int top = grid.height - 1;
    const AnsiCell half_body = {kBlack, Background(reading, look, i), kGlyphLowerHalf};
    const auto paint_underside = [&](int y) { PutOver(grid, x, y, kBlack, kGlyphUpperHalf, kLowerHalf); };
    const int segment = reading.SegmentOf(i);

    PutOver(grid, x, top, kBlack, kGlyphLowerHalf, kUpperHalf);
    PutCell(grid, x, top - 1, GleamCell(reading, look, i));
    if (segment <= 1) PutCell(grid, x, top - 2, TextCell(reading, look, i));

    if (i == 0 || segment == 1)
        paint_underside(top - 3);
    else if (segment == 0)
        PutCell(grid, x, top - 3, half_body);
    else if (segment == 2)
        PutCell(grid, x, top - 2, half_body);
    else
        paint_underside(top - 2);
}

/// Closes a row of a gauge with the half of a cell that lies in `direction`.
void PaintCap(CellGrid grid, int x, int y, int direction) {
    if (direction > 0)
        PutOver(grid, x, y, kBlack, kGlyphRightHalf, kLeftHalf);
    else
        PutOver(grid, x, y, kBlack, kGlyphLeftHalf, kRightHalf);
}

void PaintGauge(CellGrid grid, int cap_x, const Reading& reading, const Look& look) {
    const auto column = [&](int i) { return cap_x + look.direction * (1 + i); };
    PaintCap(grid, cap_x, grid.height - 2, look.direction);
    PaintCap(grid, cap_x, grid.height - 3, look.direction);
    for (int i = 0; i <= reading.Tip(); ++i) PaintColumn(grid, column(i), reading, look, i);
    PaintCap(grid, column(reading.Tip() + 1), grid.height - 2, -look.direction);
}

}  // namespace

void PaintGauges(CellGrid grid, int inset, double level) {
    const Reading reading = Measure(grid.width, level);
    PaintGauge(grid, inset, reading, kLeftLook);
    PaintGauge(grid, grid.width - 1 - inset, reading, kRightLook);
}
