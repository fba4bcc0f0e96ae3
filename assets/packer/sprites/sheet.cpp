// Lays the frames of each sprite out on a sheet and writes it as a .xp file (see docs/formats.md).
#include <algorithm>
#include <array>

#include "assets/packer/internal/files.h"
#include "assets/packer/internal/sprites/frame.h"
#include "assets/packer/stages.h"
#include "base/bytes.h"

namespace {

/// A sprite file writes each of its numbers as one of these.
constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kMaxDigit = kDigits.size() - 1;
constexpr size_t kMaxAnimations = 16;
/// Cells. A reflection's heights count down from this, and twice it must fit the one digit of its depth offset.
constexpr int kMaxHeight = kMaxDigit / 2;

/// Stands for transparency: it is no colour of the cube.
constexpr Rgb kKeyColor = {1, 1, 1};

enum LayerIndex { kLayoutLayer, kHeightLayer, kPictureLayer, kLayers };

/// A band of frames for each heading, top to bottom; in each band the frames and then their reflections.
struct Sheet {
    int width;
    int height;
    std::array<std::vector<AnsiCell>, kLayers> layers;  ///< Column after column, each from the top, as in the file.

    AnsiCell& At(LayerIndex layer, int x, int y) { return layers[layer][x * height + y]; }
};

Sheet BlankSheet(int width, int height) {
    Sheet sheet{width, height};
    sheet.layers.fill(std::vector(width * height, AnsiCell{.fg = kTransparent, .bk = kTransparent, .gl = ' '}));
    return sheet;
}

void WriteLayout(Sheet& sheet, const SpriteDesign& sprite, const FrameBox& box) {
    const auto put = [&](int x, int y, size_t number) {
        if (x >= sheet.width || y >= sheet.height) Fail(sprite.place, "the sprite is too small to hold its layout");
        if (number > kMaxDigit) Fail(sprite.place, "the sprite has too many frames or reaches too far down");
        sheet.At(kLayoutLayer, x, y).gl = kDigits[number];
    };
    if (sprite.animations.size() > kMaxAnimations) Fail(sprite.place, "the sprite has too many animations");
    for (size_t i = 0; i < sprite.animations.size(); ++i) put(static_cast<int>(1 + i), 0, sprite.animations[i].size());
    if (!sprite.in_world) return;

    const int ground_in_half_cells = -2 * box.bottom;
    put(0, 0, CountHeadings(sprite));
    put(0, 1, ground_in_half_cells);
    put(1, 1, ground_in_half_cells);
    put(1, 2, 2 * kMaxHeight);
}

/// A cell is as high as its upper edge. Cells below the ground point lie on the ground in front of it.
int CellHeight(const FrameBox& box, int row) { return std::clamp(box.bottom + row + 1, 1, kMaxHeight); }

void PlaceFrame(Sheet& sheet, const FrameBox& box, int band, int strip, const FrameCells& cells, bool reflected) {
    for (int row = 0; row < box.height; ++row) {
        const int rows_above = box.height - 1 - row;
        const int digit = reflected ? kMaxHeight - CellHeight(box, rows_above) : CellHeight(box, row);
        for (int column = 0; column < box.width; ++column) {
            const int x = strip * box.width + column;
            const int y = band * box.height + rows_above;
            sheet.At(kPictureLayer, x, y) = cells[row * box.width + column];
            sheet.At(kHeightLayer, x, y).gl = kDigits[digit];
        }
    }
}

Sheet DrawSheet(const SpriteDesign& sprite) {
    Animation poses;
    for (const Animation& animation : sprite.animations) poses.insert(poses.end(), animation.begin(), animation.end());
    const int strips = static_cast<int>(poses.size());
    const int headings = CountHeadings(sprite);
    if (headings > 1 && !sprite.in_world) Fail(sprite.place, "a flat sprite cannot turn");
    const FrameBox box = MeasureFrames(sprite);

    Sheet sheet = BlankSheet(box.width * strips * (sprite.in_world ? 2 : 1), box.height * headings);
    WriteLayout(sheet, sprite, box);
    for (int heading = 0; heading < headings; ++heading) {
        for (int strip = 0; strip < strips; ++strip) {
            const FrameCells cells = PaintPose(poses[strip], heading, box);
            PlaceFrame(sheet, box, heading, strip, cells, false);
            if (sprite.in_world) PlaceFrame(sheet, box, heading, strips + strip, UpsideDown(cells, box.width), true);
        }
    }
    return sheet;
}

Rgb FileColor(uint8_t color) {
    if (color == kTransparent) return kKeyColor;
    const auto intensity = [](int level) { return static_cast<uint8_t>(level * kLevelIntensity); };
    const Levels levels = PaletteLevels(color);
    return {intensity(levels.r), intensity(levels.g), intensity(levels.b)};
}

ByteWriter EncodeSheet(const Sheet& sheet) {
    constexpr int32_t kVersion = -1;
    ByteWriter out;
    WriteI32LE(out, kVersion);
    WriteI32LE(out, kLayers);
    for (const auto& layer : sheet.layers) {
        WriteI32LE(out, sheet.width);
        WriteI32LE(out, sheet.height);
        for (const AnsiCell& cell : layer) {
            WriteU32LE(out, cell.gl);
            WriteLE(out, FileColor(cell.fg));
            WriteLE(out, FileColor(cell.bk));
        }
    }
    return Compress(out, Wrapper::kGzip);
}

}  // namespace

void PackSprites(const Folders& folders) {
    for (const auto& [name, sprite] : ReadSpriteDesigns(folders.sources / "sprites"))
        WriteOutput(folders.out / "sprites" / (name + ".xp"), EncodeSheet(DrawSheet(sprite)));
}
