/*
 * Saves a grid of cells as `./shot.xp`. The whole file is built in memory first: four 32-bit
 * numbers, then ten bytes for each cell, its glyph and two colours.
 */
#include "engine/game/internal/screenshot.h"

#include <tuple>

#include "base/bytes.h"
#include "base/file.h"

namespace {

constexpr int32_t kFormatVersion = -1;
constexpr int32_t kLayers = 1;

void WriteColor(ByteWriter& out, uint8_t palette_index) {
    const Levels levels = PaletteLevels(palette_index);
    for (const int level : {levels.r, levels.g, levels.b}) WriteU8(out, static_cast<uint8_t>(level * kLevelIntensity));
}

}  // namespace

void SaveScreenshot(CellGrid grid) {
    ByteWriter out;
    for (const int32_t field : {kFormatVersion, kLayers, grid.width, grid.height}) WriteI32LE(out, field);
    for (int x = 0; x < grid.width; ++x) {
        // The file goes column by column from the top, while row 0 of the grid is the lowest, so
        // `y` counts down.
        for (int y = grid.height - 1; y >= 0; --y) {
            const AnsiCell cell = grid.At(x, y);
            WriteU32LE(out, cell.gl);
            WriteColor(out, cell.fg);
            WriteColor(out, cell.bk);
        }
    }
    std::ignore = ReplaceFile("./shot.xp", out);
}
