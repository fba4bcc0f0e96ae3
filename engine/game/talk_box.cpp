#include "engine/game/talk_box.h"

#include <algorithm>

#include "base/assertion.h"
#include "engine/game/internal/canvas.h"

namespace {

/// How Reflow packs a column and an index into its result.
constexpr int kIndexShift = 8;
constexpr int kColumnMask = (1 << kIndexShift) - 1;

/// A text cut into rows. Each character takes one column, so a row is told by the index at which it starts.
struct Layout {
    int width = 2;
    int rows = 1;
    std::array<int, TalkBox::kCapacity + 2> row_start = {};  ///< Followed by the length of the text.

    int Length(int row) const { return row_start[row + 1] - row_start[row]; }

    int RowOf(int index) const {
        int row = 0;
        while (row + 1 < rows && row_start[row + 1] <= index) ++row;
        return row;
    }

    /// Only on the last row can the cursor stand behind the last character.
    int LastColumn(int row) const { return row == rows - 1 ? Length(row) : Length(row) - 1; }
};

Layout WrapText(std::string_view text, int max_width) {
    ASSERT(max_width >= 2);
    const int length = static_cast<int>(text.size());
    Layout layout;
    int word_start = 0;
    for (int i = 0; i < length; ++i) {
        const int row_start = layout.row_start[layout.rows - 1];
        const int column = i - row_start;
        const bool row_is_full = column == max_width - 1;
        if (text[i] == ' ' || text[i] == '\n') {
            layout.width = std::max(layout.width, column + 1);
            word_start = i + 1;
            if (row_is_full || text[i] == '\n') layout.row_start[layout.rows++] = i + 1;
        } else if (row_is_full) {
            if (word_start == row_start) {
                layout.width = max_width;
                word_start = i;
            }
            layout.row_start[layout.rows++] = word_start;
        }
    }
    layout.row_start[layout.rows] = length;
    layout.width = std::max(layout.width, layout.Length(layout.rows - 1) + 1);
    return layout;
}

/// Brings `size` and `cursor_xy` up to date; false when the text has no layout.
bool Refresh(TalkBox& box) { return box.Reflow(box.size, box.cursor_xy) != TalkBox::kTooManyRows; }

/// Puts the cursor as near to `column` as `row` allows, unless there is no such row.
void SeekCursor(TalkBox& box, int column, int row) {
    box.cursor_xy[0] = column;
    box.cursor_xy[1] = row;
    const int found = box.Reflow(nullptr, nullptr);
    if (found >= 0) box.cursor = found >> kIndexShift;
    Refresh(box);
}

bool InsertChar(TalkBox& box, char ch) {
    if (box.len == TalkBox::kCapacity) return false;
    ++box.len;
    std::shift_right(box.text.begin() + box.cursor, box.text.begin() + box.len, 1);
    box.text[box.cursor++] = ch;
    return true;
}

bool EraseChar(TalkBox& box, int index) {
    if (index < 0 || index >= box.len) return false;
    std::shift_left(box.text.begin() + index, box.text.begin() + box.len, 1);
    box.text[--box.len] = 0;
    box.cursor = index;
    return true;
}

bool Edit(TalkBox& box, int ch) {
    switch (ch) {
        case kCharBackspace: return EraseChar(box, box.cursor - 1);
        case kCharDelete: return EraseChar(box, box.cursor);
        default: return InsertChar(box, static_cast<char>(ch));
    }
}

/// Where a box is painted.
struct Bubble : TalkBox::Border {
    CellGrid grid;

    // A margin lies between the text and the border, except on the right, where the cursor's column serves as one.
    int TextColumn(int column) const { return left + 2 + column; }
    int TextRow(int row) const { return top - 2 - row; }
};

void PaintBorder(const Bubble& bubble, int tail_x) {
    const auto line = [&](int x, int y, int arms) {
        PutCell(bubble.grid, x, y, {kLightGrey, kBlack, LineGlyph(arms)});
    };
    for (int x = bubble.left; x <= bubble.right; ++x) {
        const int along = ArmsAlong(x, bubble.left, bubble.right);
        const bool corner = along != kArmsAcross;
        line(x, bubble.top, along | (corner ? kArmDown : 0));
        line(x, bubble.bottom, along | (corner ? kArmUp : 0) | (x == tail_x ? kArmDown : 0));
    }
    for (int y = bubble.bottom + 1; y < bubble.top; ++y) {
        line(bubble.left, y, kArmsUpright);
        line(bubble.right, y, kArmsUpright);
    }
    line(tail_x, bubble.bottom - 1, kArmsUpright);
}

void PaintTextRow(int column, int row, const char* chars, int count, void* cookie) {
    const Bubble& bubble = *static_cast<const Bubble*>(cookie);
    if (count > 0 && chars[count - 1] == '\n') --count;
    const int x = bubble.TextColumn(column), y = bubble.TextRow(row);
    FillRect(bubble.grid, x, y, bubble.right - x, 1, {kWhite, kDarkGrey, ' '});
    PutText(bubble.grid, x, y, kWhite, kDarkGrey, {chars, static_cast<size_t>(count)});
}

}  // namespace

TalkBox MakeTalkBox(std::string_view text, int cursor) {
    TalkBox box;
    box.len = static_cast<int>(text.copy(box.text.data(), box.text.size()));
    box.cursor = std::clamp(cursor, 0, box.len);
    Refresh(box);
    return box;
}

int TalkBox::Reflow(int size_out[2], int cursor_out[2], RowCB callback, void* cookie) const {
    const Layout layout = WrapText(Text(), max_width);
    if (max_lines > 0 && layout.rows > max_lines) return kTooManyRows;

    // The outputs may be this box's own fields, so the target is looked up before they are written.
    int found = kNoSuchRow;
    if (const auto [column, row] = cursor_xy; column >= 0 && row >= 0 && row < layout.rows) {
        const int reached = std::min(column, layout.LastColumn(row));
        found = (reached & kColumnMask) | (layout.row_start[row] + reached) << kIndexShift;
    }

    if (size_out) {
        size_out[0] = layout.width;
        size_out[1] = layout.rows;
    }
    if (cursor_out) {
        const int row = layout.RowOf(cursor);
        cursor_out[0] = cursor - layout.row_start[row];
        cursor_out[1] = row;
    }
    if (callback)
        for (int row = 0; row < layout.rows; ++row)
            callback(0, row, text.data() + layout.row_start[row], layout.Length(row), cookie);
    return found;
}

bool TalkBox::Input(int ch) {
    TalkBox edited = *this;
    // A deletion can need another row too, when it joins two words.
    if (!Edit(edited, ch) || !Refresh(edited)) return false;
    *this = edited;
    return true;
}

void TalkBox::MoveCursorX(int delta) {
    cursor += std::clamp(delta, -cursor, len - cursor);
    Refresh(*this);
}

void TalkBox::MoveCursorY(int delta) { SeekCursor(*this, cursor_xy[0], cursor_xy[1] + delta); }
void TalkBox::MoveCursorHome() { SeekCursor(*this, 0, cursor_xy[1]); }
void TalkBox::MoveCursorEnd() { SeekCursor(*this, max_width, cursor_xy[1]); }
void TalkBox::MoveCursorHead() { MoveCursorX(-len); }
void TalkBox::MoveCursorTail() { MoveCursorX(len); }

TalkBox::Border TalkBox::BorderAt(int x, int y) const {
    const int left = x - (size[0] + 3) / 2;
    return {.left = left, .right = left + size[0] + 2, .bottom = y + 1, .top = y + size[1] + 4};
}

void TalkBox::Paint(AnsiCell* out, int w, int h, int x, int y, bool show_cursor, const char* name) const {
    Bubble bubble = {BorderAt(x, y), {out, w, h}};
    const int inner_left = bubble.left + 1;
    const int inner_width = bubble.right - inner_left;

    PaintBorder(bubble, x);
    if (name)
        PutText(bubble.grid, inner_left, bubble.top, kWhite, kBlack, std::string_view(name).substr(0, inner_width));
    FillRect(bubble.grid, inner_left, bubble.bottom + 1, inner_width, size[1] + 2, {kBlack, kDarkGrey, ' '});
    Reflow(nullptr, nullptr, PaintTextRow, &bubble);

    const int cursor_x = bubble.TextColumn(cursor_xy[0]), cursor_y = bubble.TextRow(cursor_xy[1]);
    if (show_cursor && bubble.grid.Contains(cursor_x, cursor_y)) {
        AnsiCell& cell = bubble.grid.At(cursor_x, cursor_y);
        std::swap(cell.fg, cell.bk);
    }
}
