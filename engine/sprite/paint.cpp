#include "engine/sprite/paint.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

/// [x0, x1) x [y0, y1), wide enough that no sum of a caller's numbers overflows.
struct Rect {
    int64_t x0, y0, x1, y1;
};

Rect RectAt(int64_t x, int64_t y, int64_t w, int64_t h) { return {x, y, x + w, y + h}; }

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect Clipped(const Rect& rect, const int clip[4]) {
    return clip ? Intersect(rect, {clip[0], clip[1], clip[2], clip[3]}) : rect;
}

/// Calls `visit(cell, x, y)` for the cells of `grid` that lie in `area`.
template <typename Visit>
void ForEachCell(CellGrid grid, const Rect& area, Visit visit) {
    const Rect inside = Intersect(area, RectAt(0, 0, grid.width, grid.height));
    for (int64_t y = inside.y0; y < inside.y1; ++y)
        for (int64_t x = inside.x0; x < inside.x1; ++x) visit(grid.cells[y * grid.width + x], x, y);
}

/// Where a glyph's ink and its background lie. For all but the half blocks, the whole cell is the best guess at both.
int InkedQuarters(uint8_t glyph) {
    const int half = HalfBlockQuarters(glyph);
    return half ? half : kWholeCell;
}
int BlankQuarters(uint8_t glyph) { return kWholeCell & ~HalfBlockQuarters(glyph); }

/// A cell has only two colours, so a transparent one takes what the old cell mostly showed in its place.
void MergeCell(AnsiCell& cell, AnsiCell over) {
    const bool has_ink = over.fg != kTransparent, has_background = over.bk != kTransparent;
    if (has_ink && has_background)
        cell = over;
    else if (has_background && over.gl != kGlyphFullBlock)
        cell = {AverageGlyph(&cell, InkedQuarters(over.gl)), over.bk, over.gl, cell.spare};
    else if (has_ink && over.gl != ' ')
        cell = {over.fg, AverageGlyph(&cell, BlankQuarters(over.gl)), over.gl, cell.spare};
}

/// The sides of a cell through which a box line leaves it.
enum Connection { kLeft = 1, kDown = 2, kRight = 4, kUp = 8 };

/// The double-line glyph for each set of connections, 0 where there is none.
constexpr uint8_t bit2gl[16] = {0, 0, 0, 0xBB, 0, 0xCD, 0xC9, 0xCB, 0, 0xBC, 0xBA, 0xB9, 0xC8, 0xCA, 0xCC, 0xCE};

/// The connections that a glyph keeps under a new line: its own when lines are combined, none when they are not.
constexpr std::array<uint8_t, 256> gl2bit_cmb = [] {
    std::array<uint8_t, 256> table{};
    for (uint8_t connections = 0; connections < 16; ++connections)
        if (bit2gl[connections]) table[bit2gl[connections]] = connections;
    return table;
}();
constexpr std::array<uint8_t, 256> gl2bit_raw{};

/// How the border of `box` runs through its cell (x, y); 0 inside the box.
int BorderConnections(const Rect& box, int64_t x, int64_t y) {
    const bool left = x == box.x0, right = x == box.x1 - 1, bottom = y == box.y0, top = y == box.y1 - 1;
    int connections = 0;
    if (bottom || top) connections |= (left ? 0 : kLeft) | (right ? 0 : kRight);
    if (left || right) connections |= (bottom ? 0 : kDown) | (top ? 0 : kUp);
    return connections;
}

}  // namespace

void FillRect(AnsiCell* buf, int bw, int bh, int x, int y, int w, int h, AnsiCell fill) {
    ForEachCell({buf, bw, bh}, RectAt(x, y, w, h), [fill](AnsiCell& cell, int64_t, int64_t) { cell = fill; });
}

void BlitSprite(AnsiCell* buf, int bw, int bh, const Sprite::Frame* f, int x, int y, const int clip[4], bool src_clip,
                const AnsiCell* fill) {
    if (!f) return;
    Rect frame = RectAt(x, y, f->width, f->height);
    Rect area = Clipped(frame, clip);
    if (clip && src_clip) {
        frame = RectAt(int64_t{x} - clip[0], int64_t{y} - clip[1], f->width, f->height);
        area = Intersect(frame, {x, y, frame.x0 + clip[2], frame.y0 + clip[3]});
    }
    ForEachCell({buf, bw, bh}, area, [&](AnsiCell& cell, int64_t cell_x, int64_t cell_y) {
        if (fill) cell = *fill;
        MergeCell(cell, f->cells[(cell_y - frame.y0) * f->width + cell_x - frame.x0]);
    });
}

void PaintFrame(AnsiCell* buf, int bw, int bh, int x, int y, int w, int h, const int clip[4], uint8_t fg, uint8_t bk,
                bool, bool combine) {
    const Rect box = RectAt(x, y, w, h);
    const Rect drawn = Intersect(box, Clipped(RectAt(0, 0, bw, bh), clip));
    // Cut to two rows or columns, a box would leave a bare edge behind it, as one scrolls or slides out of view.
    if (drawn.x1 - drawn.x0 < 3 || drawn.y1 - drawn.y0 < 3) return;

    const auto& kept = combine ? gl2bit_cmb : gl2bit_raw;
    ForEachCell({buf, bw, bh}, drawn, [&](AnsiCell& cell, int64_t cell_x, int64_t cell_y) {
        const int connections = BorderConnections(box, cell_x, cell_y);
        if (!connections) return;
        cell.gl = bit2gl[kept[cell.gl] | connections];
        if (fg != kTransparent) cell.fg = fg;
        if (bk != kTransparent) cell.bk = bk;
    });
}

uint8_t AverageGlyph(const AnsiCell* k, int mask) {
    int ink = 0;
    for (int quarter = 0; quarter < 4; ++quarter)
        if (mask >> quarter & 1) ink += glyph_coverage[k->gl] >> 4 * quarter & 0xF;
    const bool mostly_ink = ink > 2 * std::popcount(static_cast<unsigned>(mask & kWholeCell));
    const uint8_t shown = mostly_ink ? k->fg : k->bk, other = mostly_ink ? k->bk : k->fg;
    return shown != kTransparent ? shown : other;
}

uint8_t DarkenGlyph(const AnsiCell* k) { return DarkerPaletteIndex(AverageGlyph(k, kWholeCell), 2); }
