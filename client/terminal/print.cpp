// From cells to escape sequences and UTF-8.
//
// Whether a cell changes a colour is all but random, so the loop does not branch on it: it always copies three pieces
// of text from tables, and a piece that is not wanted has the length 0.
#include <array>
#include <cstring>
#include <string>

#include "base/cp437.h"
#include "client/terminal/terminal.h"

namespace {

constexpr std::string_view kCursorHome = "\033[H";

/// Text that is copied in one go with its padding; the next piece overwrites what was too much.
struct Piece {
    char text[31];
    uint8_t length;
};

Piece MakePiece(const std::string& text) {
    Piece piece{};
    piece.length = static_cast<uint8_t>(text.copy(piece.text, sizeof piece.text));
    return piece;
}

static_assert(3 * sizeof(Piece) <= kTerminalMostPerCell, "two colours and a glyph");

char* Append(char* out, const Piece& piece) {
    std::memcpy(out, &piece, sizeof piece);
    return out + piece.length;
}

/// The red, green and blue of each palette index, as the terminal is told them.
constexpr auto pal_rgba = [] {
    std::array<std::array<int, 3>, 256> table{};
    for (int index = 0; index < 256; ++index) {
        const Levels levels = PaletteLevels(static_cast<uint8_t>(index));
        table[index] = {levels.r * kLevelIntensity, levels.g * kLevelIntensity, levels.b * kLevelIntensity};
    }
    return table;
}();

struct ColorPieces {
    Piece foreground[2][256];     ///< By [whether it changed][index]; leaves the sequence open.
    Piece background[2][2][256];  ///< By [whether a sequence is open][whether it changed][index]; closes it.
};

ColorPieces BuildColorPieces() {
    ColorPieces pieces{};
    for (int index = 0; index < 256; ++index) {
        std::string color = ";2";
        for (const int channel : pal_rgba[index]) color.append(";").append(std::to_string(channel));
        pieces.foreground[true][index] = MakePiece("\033[38" + color);
        pieces.background[true][true][index] = MakePiece(";48" + color + "m");
        pieces.background[true][false][index] = MakePiece("m");
        pieces.background[false][true][index] = MakePiece("\033[48" + color + "m");
    }
    return pieces;
}

/// Writes the one to three bytes of a character and returns their number.
int UTF8(char16_t character, char* out) {
    constexpr int kLeadBits[] = {0x00, 0xC0, 0xE0};
    const int followers = (character >= 0x80) + (character >= 0x800);
    out[0] = static_cast<char>(kLeadBits[followers] | character >> 6 * followers);
    for (int i = 1; i <= followers; ++i) out[i] = static_cast<char>(0x80 | (character >> 6 * (followers - i) & 0x3F));
    return 1 + followers;
}

}  // namespace

void BuildGlyphTable(char glyphs[256][4]) {
    for (int glyph = 0; glyph < 256; ++glyph) glyphs[glyph][UTF8(CP437[glyph], glyphs[glyph])] = '\0';
}

void EncodeFrame(Terminal& terminal, const AnsiCell* cells, int w, int h, const char glyphs[256][4],
                 void (*write)(std::string_view)) {
    static const ColorPieces colors = BuildColorPieces();
    char* const buffer = terminal.output;
    uint8_t glyph_lengths[256];
    for (int glyph = 0; glyph < 256; ++glyph) glyph_lengths[glyph] = static_cast<uint8_t>(std::strlen(glyphs[glyph]));

    char* out = buffer + kCursorHome.copy(buffer, kCursorHome.size());
    const auto flush_above = [&](size_t pending) {
        if (out <= buffer + pending) [[likely]]
            return;
        write({buffer, static_cast<size_t>(out - buffer)});
        out = buffer;
    };

    int fg = -1, bk = -1;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const AnsiCell cell = cells[static_cast<ptrdiff_t>(y) * w + x];
            const bool new_fg = cell.fg != fg, new_bk = cell.bk != bk;
            out = Append(out, colors.foreground[new_fg][cell.fg]);
            out = Append(out, colors.background[new_fg][new_bk][cell.bk]);
            std::memcpy(out, glyphs[cell.gl], sizeof glyphs[0]);
            out += glyph_lengths[cell.gl];
            fg = cell.fg;
            bk = cell.bk;
            flush_above(kTerminalFlushBytes);
        }
        if (y > 0) *out++ = '\n';
        flush_above(kTerminalFlushBytes);
    }
    flush_above(0);
}

void Print(Terminal& terminal, const AnsiCell* cells, int w, int h, const char glyphs[256][4]) {
    EncodeFrame(terminal, cells, w, h, glyphs, WriteToTerminal);
}
