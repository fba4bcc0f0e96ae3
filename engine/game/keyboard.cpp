/*
 * Lays out the on-screen keyboard, paints it and finds the key at a cell. The keys are constant
 * tables, grouped into rows from top to bottom, and which of them are pressed is passed in by the
 * caller. Since y grows upwards, painting and hit testing both count from the last row. Both also
 * derive each column from KeyCap::Width, so they agree only when given the same `size`, and
 * HitTest takes its cell relative to the corner at which Paint began.
 */
#include "engine/game/keyboard.h"

#include <algorithm>
#include <string_view>

#include "base/keys.h"
#include "engine/game/internal/canvas.h"

namespace {

/// The parts of `KeyCap::flags`.
constexpr int kGrowthMask = 7;
// Lies above the growth bits, so that both fit in one number: kSpecialKey | 2 is 10, and 10 &
// kGrowthMask gives back 2.
constexpr int kSpecialKey = 8;

// Two rows of labels between the upper and the lower edge.
constexpr int kKeyHeight = 4;
/// A row of keys and the line below it.
constexpr int kRowPitch = kKeyHeight + 1;

// A letter leaves `plain` empty, and KeyCap::Char works out its lower case.
constexpr KeyCap Key(int code, const char* shifted, const char* plain = "") { return {1, 1, code, {shifted, plain}}; }

// In the labels \021 points left, \036 points up, and \021\304\331 is the return sign.
constexpr KeyCap kBackspace = {
    kSpecialKey | 1,
    3,
    VYK_BACKSPACE,
    {"\021Bk", " Sp", "\021Bck", " Spc", "\021Back", "Space", "\021 Back", " Space", "\021  Back", "  Space"}};
// Labels come in pairs, upper line first, one pair for each size from 0 up. The last pair also
// serves all larger sizes.
constexpr KeyCap kShift = {kSpecialKey | 2, 3, VYK_LSHIFT, {"Shf", " \036", "Shift", "  \036", "Shift \036", ""}};
constexpr KeyCap kSpace = {3, 15, VYK_SPACE, {"Space", ""}};
constexpr KeyCap kEnter = {
    kSpecialKey | 2,
    3,
    VYK_ENTER,
    {"Ent", "\021\304\331", "Enter", "\021\304\331", " Enter", " \021\304\331", "\021\304\331 Enter", ""}};

// clang-format off
constexpr KeyCap row0[] = {
    Key(VYK_1, "!", "1"), Key(VYK_2, "@", "2"), Key(VYK_3, "#", "3"), Key(VYK_4, "$", "4"), Key(VYK_5, "%", "5"),
    Key(VYK_6, "^", "6"), Key(VYK_7, "&", "7"), Key(VYK_8, "*", "8"), Key(VYK_9, "(", "9"), Key(VYK_0, ")", "0"),
    kBackspace,
};
constexpr KeyCap row1[] = {
    Key(VYK_Q, "Q"), Key(VYK_W, "W"), Key(VYK_E, "E"), Key(VYK_R, "R"), Key(VYK_T, "T"), Key(VYK_Y, "Y"),
    Key(VYK_U, "U"), Key(VYK_I, "I"), Key(VYK_O, "O"), Key(VYK_P, "P"), Key(VYK_OEM_TILDE, "~", "`"),
};
constexpr KeyCap row2[] = {
    Key(VYK_OEM_QUOTATION, "\"", "'"), Key(VYK_A, "A"), Key(VYK_S, "S"), Key(VYK_D, "D"), Key(VYK_F, "F"),
    Key(VYK_G, "G"), Key(VYK_H, "H"), Key(VYK_J, "J"), Key(VYK_K, "K"), Key(VYK_L, "L"), Key(VYK_OEM_COLON, ":", ";"),
};
constexpr KeyCap row3[] = {
    Key(VYK_OEM_BACKSLASH, "|", "\\"), Key(VYK_Z, "Z"), Key(VYK_X, "X"), Key(VYK_C, "C"), Key(VYK_V, "V"),
    Key(VYK_B, "B"), Key(VYK_N, "N"), Key(VYK_M, "M"), Key(VYK_OEM_COMMA, "<", ","), Key(VYK_OEM_PERIOD, ">", "."),
    Key(VYK_OEM_SLASH, "?", "/"),
};
constexpr KeyCap row4[] = {
    kShift, Key(VYK_OEM_MINUS, "_", "-"), Key(VYK_OEM_PLUS, "+", "="), kSpace, Key(VYK_OEM_OPEN, "{", "["),
    Key(VYK_OEM_CLOSE, "}", "]"), kEnter,
};
// clang-format on

/// The cells that a key is drawn with.
struct Bevel {
    // The lit edge runs along the top and the left, the shaded one along the bottom and the right.
    AnsiCell lit_edge, face, shaded_edge;
};

/// For an ordinary key and for a special one.
constexpr Bevel bevel_norm[2] = {
    {{kWhite, kLightGrey, kGlyphLightShade}, {kBlack, kLightGrey, ' '}, {kDarkGrey, kLightGrey, kGlyphLightShade}},
    {{kLightGrey, kDarkGrey, kGlyphLightShade}, {kBlack, kDarkGrey, ' '}, {kBlack, kDarkGrey, kGlyphLightShade}},
};
constexpr Bevel bevel_down = {
    {kLightRed, kDarkRed, kGlyphLightShade}, {kWhite, kDarkRed, ' '}, {kBlack, kDarkRed, kGlyphLightShade}};

AnsiCell LineCell(int arms) { return {kDarkGrey, kBlack, LineGlyph(arms)}; }

/// The column of the upright line that closes a row.
int RowEnd(const Keyb::Row& row, int size) {
    int x = row.indent;
    for (const KeyCap& cap : row.caps) x += cap.Width(size) + 1;
    return x;
}

/// The key of `row` that covers column `x`, or null.
const KeyCap* CapAt(const Keyb::Row& row, int x, int size) {
    int line = row.indent;
    for (const KeyCap& cap : row.caps) {
        // `line` is the column of the upright line to the left of the key, so a column that holds
        // a line belongs to no key.
        if (x > line && x <= line + cap.Width(size)) return &cap;
        line += cap.Width(size) + 1;
    }
    return nullptr;
}

bool HasLineAt(const Keyb::Row* row, int x, int size) {
    return row && x >= row->indent && x <= RowEnd(*row, size) && !CapAt(*row, x, size);
}

void PaintKeys(CellGrid grid, int x, int y, const Keyb::Row& row, int size, const KeySet& pressed) {
    x += row.indent;
    FillRect(grid, x, y, 1, kKeyHeight, LineCell(kArmsUpright));
    for (const KeyCap& cap : row.caps) {
        cap.Paint(grid, x + 1, y, size, pressed[cap.code]);
        x += cap.Width(size) + 1;
        FillRect(grid, x, y, 1, kKeyHeight, LineCell(kArmsUpright));
    }
}

/// Draws the line between two rows, one of which may be missing, joined to the upright lines of both.
void PaintDivider(CellGrid grid, int x, int y, const Keyb::Row* above, const Keyb::Row* below, int size) {
    // With one row missing, both references name the other one, so the extent below is simply that
    // of the row there is. At least one must be given.
    const Keyb::Row &one = above ? *above : *below, &other = below ? *below : *above;
    const int first = std::min(one.indent, other.indent);
    const int last = std::max(RowEnd(one, size), RowEnd(other, size));
    for (int i = first; i <= last; ++i) {
        // Each end of the divider is an end of one of the rows, which has an upright line there,
        // so LineGlyph gets the two arms it needs. Where only the row above has a line, the arms
        // are 1 + 2 + 8 = 11, which gives glyph 0xC1.
        const int upright = (HasLineAt(above, i, size) ? kArmUp : 0) | (HasLineAt(below, i, size) ? kArmDown : 0);
        PutCell(grid, x + i, y, LineCell(ArmsAlong(i, first, last) | upright));
    }
}

}  // namespace

// The width at size 0, and what each size adds. The top row has ten keys of 3 columns and one of
// 5, each followed by a line, after a first line: 1 + 10 * 4 + 6 = 47. Its keys grow by 10 * 1 + 1
// = 11. A changed row must still fit these numbers.
const Keyb keyb = {.width = 47, .step = 11, .rows = {{{0, row0}, {2, row1}, {0, row2}, {2, row3}, {0, row4}}}};

// The 2 are the edges, so the label has the rest: 3 columns for Shift at size 0, and 5 at size 1.
int KeyCap::Width(int size) const { return (flags & kGrowthMask) * size + extra + 2; }

char KeyCap::Char(bool shift) const {
    switch (code) {
        case VYK_LSHIFT: return 0;
        case VYK_BACKSPACE: return kCharBackspace;
        case VYK_ENTER: return '\n';
        case VYK_SPACE: return ' ';
    }
    // The first pair of labels serves as the key's characters, whatever size is shown. Q gives 'Q'
    // or 'q', and the key with "!" and "1" gives '!' or '1'.
    const char shifted = labels[0][0];
    if (shift) return shifted;
    return shifted >= 'A' && shifted <= 'Z' ? static_cast<char>(shifted - 'A' + 'a') : labels[1][0];
}

void KeyCap::Paint(CellGrid grid, int x, int y, int size, bool pressed) const {
    const Bevel& bevel = pressed ? bevel_down : bevel_norm[(flags & kSpecialKey) != 0];
    const int inner_width = Width(size) - 2;
    const int top = y + kKeyHeight - 1;

    // The two corners at which the lit and the shaded edge meet keep the face.
    FillRect(grid, x, y, inner_width + 2, kKeyHeight, bevel.face);
    FillRect(grid, x, top, inner_width + 1, 1, bevel.lit_edge);
    FillRect(grid, x, y + 1, 1, kKeyHeight - 1, bevel.lit_edge);
    FillRect(grid, x + 1, y, inner_width + 1, 1, bevel.shaded_edge);
    FillRect(grid, x + inner_width + 1, y, 1, kKeyHeight - 1, bevel.shaded_edge);

    // Unused labels are null, so the first null ends the list. Shift has three pairs: at size 5
    // the smaller of 5 and 2 picks the pair that starts at label 4.
    const int pairs = static_cast<int>(std::find(labels.begin(), labels.end(), nullptr) - labels.begin()) / 2;
    const int upper_label = 2 * std::min(size, pairs - 1);
    for (const int line : {0, 1}) {
        const std::string_view label = labels[upper_label + line];
        PutText(grid, x + 1, top - 1 - line, bevel.face.fg, bevel.face.bk, label.substr(0, inner_width));
    }
}

void Keyb::Paint(AnsiCell* out, int x, int y, int bw, int bh, int size, const KeySet& pressed) const {
    const CellGrid grid = {out, bw, bh};
    const Row* below = nullptr;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row, y += kRowPitch) {
        PaintDivider(grid, x, y, &*row, below, size);
        PaintKeys(grid, x, y + 1, *row, size, pressed);
        below = &*row;
    }
    // Closes the top of the keyboard, where no row lies above.
    PaintDivider(grid, x, y, nullptr, below, size);
}

Keyb::Hit Keyb::HitTest(int x, int y, int size) const {
    if (y < 1 || y >= kKeybHeight - 1) return {};
    // Rows 1 to 5 belong to the lowest row of keys: four of the keys and the divider above them.
    // At y = 5, (5 - 1) / 5 is 0, and at y = 6 the next row begins.
    const Row& row = rows[rows.size() - 1 - (y - 1) / kRowPitch];
    if (x <= row.indent || x >= RowEnd(row, size)) return {};
    // A cell on a line between keys is inside but has no key, which sets it apart from a cell
    // beyond the keyboard.
    return {.inside = true, .cap = y % kRowPitch == 0 ? nullptr : CapAt(row, x, size)};
}
