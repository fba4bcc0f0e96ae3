// A short text in a frame: the field in which a player types, and the speech bubble that it becomes.
//
// The text wraps at words. Its layout has column 0 at the left and row 0 at the top, and the cursor stands on the
// character before which it would insert. Change a box only through its operations, which keep `size` and `cursor_xy`
// in step with the text.
#pragma once

#include <array>
#include <string_view>

#include "base/cell.h"
#include "base/keys.h"

/// The rows between a character's feet and the tail of a box that it has just opened or said.
constexpr int kTalkBoxRise = 8;

struct TalkBox {
    static constexpr int kCapacity = 256;

    /// What Reflow gives in place of a position.
    static constexpr int kTooManyRows = -1;
    static constexpr int kNoSuchRow = -2;

    /// Receives one row of the layout: the column at which it starts, its number, and its `count` characters, the space
    /// or line break that ends it included.
    using RowCB = void (*)(int column, int row, const char* chars, int count, void* cookie);

    /// The columns and rows of a painted box's outermost cells.
    struct Border {
        int left, right, bottom, top;
    };

    int max_width = 33;  ///< Columns, at least 2. The last one takes only a space, a line break or the cursor.
    int max_lines = 7;   ///< Rows; 0 sets no limit.
    int size[2] = {};    ///< Columns and rows of the layout, with room for the cursor; 0 x 0 when there is no layout.
    int cursor_xy[2] = {};
    int cursor = 0;  ///< An index into `text`, 0..len.
    int len = 0;
    std::array<char, kCapacity> text = {};  ///< Not terminated.

    std::string_view Text() const { return {text.data(), static_cast<size_t>(len)}; }

    /// Lays the text out, writes its size and the cursor's column and row, and reports each row; any of the three may
    /// be null. Returns `column | index << 8` for the last cursor position of row cursor_xy[1] that is not right of
    /// column cursor_xy[0], or kNoSuchRow. With kTooManyRows nothing was written or reported.
    int Reflow(int size_out[2], int cursor_out[2], RowCB callback = nullptr, void* cookie = nullptr) const;

    /// Inserts `ch` at the cursor, or deletes there for kCharBackspace and kCharDelete. False, with nothing changed,
    /// when there is nothing to delete or the result would not fit.
    bool Input(int ch);

    void MoveCursorX(int delta);
    /// Down is positive. The column is kept as far as the row allows.
    void MoveCursorY(int delta);
    /// To the start and the end of the row.
    void MoveCursorHome();
    void MoveCursorEnd();
    /// To the start and the end of the text.
    void MoveCursorHead();
    void MoveCursorTail();

    /// Draws the box as a bubble whose tail points down at cell (x, y), clipped to the w x h cells of `out`. `name`,
    /// unless null, goes into the top border.
    void Paint(AnsiCell* out, int w, int h, int x, int y, bool show_cursor, const char* name) const;
    /// Where Paint draws the border of a box whose tail points at (x, y).
    Border BorderAt(int x, int y) const;
};

/// A laid-out box of the usual limits that holds the first kCapacity characters of `text`. One whose text needs too
/// many rows keeps the size 0 x 0 and paints as an empty frame.
TalkBox MakeTalkBox(std::string_view text = {}, int cursor = 0);

/// Prints one line to standard output, formatted as by printf. Apart from the line break at its end, no byte outside
/// printable ASCII is printed as it is.
[[gnu::format(printf, 1, 2)]] void ChatLog(const char* format, ...);
