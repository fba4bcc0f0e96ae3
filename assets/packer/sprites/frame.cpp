#include "assets/packer/internal/sprites/frame.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/cp437.h"

namespace {

constexpr int kHeadings = 8;
/// A sprite file keeps the layout of a sprite in the world in this many rows, so no frame can have fewer.
constexpr int kLayoutRows = 3;
/// Glyphs that turn into each other in a mirror, two by two.
constexpr std::u16string_view kLeftRightTwins = u"▌▐/\\()<>[]◄►«»┌┐└┘├┤`'";
constexpr std::u16string_view kUpDownTwins = u"▀▄/\\▲▼^v┌└┐┘┬┴,'";

AnsiCell Reflect(AnsiCell cell, std::u16string_view twins) {
    const size_t index = twins.find(CP437[cell.gl]);
    if (index != twins.npos) cell.gl = static_cast<uint8_t>(CP437.find(twins[index ^ 1]));
    return cell;
}

template <typename Visit>
void ForEachPicture(const SpriteDesign& sprite, Visit visit) {
    for (const Animation& animation : sprite.animations)
        for (const SpritePose& pose : animation)
            for (const Picture& picture : pose) visit(picture);
}

int CellOf(int pixel) { return (pixel - (pixel & 1)) / kPixelsPerCell; }

/// A glyph on a transparent background keeps the colour under it.
SpritePixel Over(SpritePixel upper, const SpritePixel& lower) {
    if (upper.color != kTransparent) return upper;
    if (!upper.glyph) return lower;
    upper.color = lower.color;
    return upper;
}

void PaintView(std::vector<SpritePixel>& canvas, const FrameBox& box, const SpriteView& view) {
    const int left = view.left - box.left * kPixelsPerCell;
    const int bottom = view.bottom - box.bottom * kPixelsPerCell;
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const SpritePixel& pixel = view.pixels[y * view.width + x];
            SpritePixel& target = canvas[(bottom + y) * box.width * kPixelsPerCell + left + x];
            target = view.behind ? Over(target, pixel) : Over(pixel, target);
        }
    }
}

/// What is lost when two pixels must share a colour. Changing the outline is worse than any change of colour.
int Loss(uint8_t first, uint8_t second) {
    constexpr int kOutlineLoss = 16;
    if ((first == kTransparent) != (second == kTransparent)) return kOutlineLoss;
    const Levels a = PaletteLevels(first);
    const Levels b = PaletteLevels(second);
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

using Half = std::array<uint8_t, 2>;

/// The colour for half a cell: an opaque one, and rather one that the other half will not show anyway.
uint8_t HalfColor(Half half, Half other) {
    if (half[0] == kTransparent) return half[1];
    if (half[1] == kTransparent) return half[0];
    return half[0] == other[0] || half[0] == other[1] ? half[1] : half[0];
}

/// A cell shows two colours, so pixels that are not split along one line come out as the nearest that are.
AnsiCell FitCell(const SpritePixel& lower_left, const SpritePixel& lower_right, const SpritePixel& upper_left,
                 const SpritePixel& upper_right) {
    const auto glyph = lower_left.glyph;
    if (glyph && lower_right.glyph == glyph && upper_left.glyph == glyph && upper_right.glyph == glyph)
        return {.fg = lower_left.ink, .bk = std::min(lower_left.color, upper_right.color), .gl = *glyph};

    const Half lower{lower_left.color, lower_right.color}, upper{upper_left.color, upper_right.color};
    const Half left{lower[0], upper[0]}, right{lower[1], upper[1]};
    const bool stacked =
        Loss(lower[0], lower[1]) + Loss(upper[0], upper[1]) <= Loss(left[0], left[1]) + Loss(right[0], right[1]);
    const uint8_t first = stacked ? HalfColor(lower, upper) : HalfColor(left, right);
    const uint8_t second = stacked ? HalfColor(upper, lower) : HalfColor(right, left);
    if (first == second) return {.fg = first, .bk = first, .gl = ' '};
    if (first == kTransparent) return {.fg = second, .bk = first, .gl = stacked ? kGlyphUpperHalf : kGlyphRightHalf};
    return {.fg = first, .bk = second, .gl = stacked ? kGlyphLowerHalf : kGlyphLeftHalf};
}

FrameCells FitCells(const std::vector<SpritePixel>& canvas, const FrameBox& box) {
    const int stride = box.width * kPixelsPerCell;
    FrameCells cells;
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const int at = (y * stride + x) * kPixelsPerCell;
            cells.push_back(FitCell(canvas[at], canvas[at + 1], canvas[at + stride], canvas[at + stride + 1]));
        }
    }
    return cells;
}

void Mirror(FrameCells& cells, int width) {
    for (auto row = cells.begin(); row != cells.end(); row += width) std::reverse(row, row + width);
    for (AnsiCell& cell : cells) cell = Reflect(cell, kLeftRightTwins);
}

}  // namespace

int CountHeadings(const SpriteDesign& sprite) {
    bool turns = false;
    ForEachPicture(sprite, [&](const Picture& picture) { turns |= picture.size() > 1; });
    return turns ? kHeadings : 1;
}

FrameBox MeasureFrames(const SpriteDesign& sprite) {
    int left = INT_MAX, bottom = INT_MAX, right = INT_MIN, top = INT_MIN;
    ForEachPicture(sprite, [&](const Picture& picture) {
        for (const SpriteView& view : picture) {
            left = std::min(left, CellOf(view.left));
            bottom = std::min(bottom, CellOf(view.bottom));
            right = std::max(right, CellOf(view.left + view.width - 1) + 1);
            top = std::max(top, CellOf(view.bottom + view.height - 1) + 1);
        }
    });
    if (sprite.in_world) {
        // The renderer puts half the width, rounded down, to the left. What turns is mirrored, so has two equal sides.
        const bool odd = right > -left && CountHeadings(sprite) == 1;
        const int half = std::max(-left, right - odd);
        left = -half;
        right = half + odd;
        bottom = std::min(bottom, 0);
        top = std::max({top, 1, bottom + kLayoutRows});
    }
    return {left, bottom, right - left, top - bottom};
}

FrameCells PaintPose(const SpritePose& pose, int heading, const FrameBox& box) {
    const bool mirrored = heading >= kDrawnViews;
    const size_t view = mirrored ? kHeadings - heading : heading;
    std::vector<SpritePixel> canvas(box.width * box.height * kPixelsPerCell * kPixelsPerCell);
    for (const Picture& picture : pose) PaintView(canvas, box, picture[view % picture.size()]);
    FrameCells cells = FitCells(canvas, box);
    if (mirrored) Mirror(cells, box.width);
    return cells;
}

FrameCells UpsideDown(const FrameCells& cells, int width) {
    FrameCells turned;
    for (auto row_end = cells.end(); row_end != cells.begin(); row_end -= width)
        turned.insert(turned.end(), row_end - width, row_end);
    for (AnsiCell& cell : turned) cell = Reflect(cell, kUpDownTwins);
    return turned;
}
