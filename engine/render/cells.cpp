// Samples into cells. This is where the look of the game is decided: plain terrain shows the glyphs of its material,
// and anything else is drawn as half blocks or as a dither of two colours.
#include <algorithm>
#include <array>

#include "engine/render/internal/auto_mat.h"
#include "engine/render/internal/color_pair.h"
#include "engine/render/internal/renderer.h"
#include "engine/terrain/terrain.h"

int render_break_point[2] = {-1, -1};

namespace {

/// The glyph for the `Quarters` that a line passes through.
constexpr uint8_t linecase_glyph[16] = {0, ',', ',', ',', '`', ';', ';', ';', '`', ';', ';', ';', '`', ';', ';', ';'};

constexpr uint8_t kGlyphLedge = 0xC4;  ///< A horizontal line through the middle of the cell.

/// The `spare` of a cell that was looked up whole; a cell of half blocks has 0.
constexpr uint8_t kSpareLookedUp = 255;

/// A reflection is darker, as if its full light were this much.
constexpr int kReflectionFullLight = 400;
/// The diffuse from one shade of a material to the next.
constexpr int kLightPerShade = kFullLight / (kMaterialShades - 1);
/// A drop is drawn as an edge when two samples side by side fall by more than this many height units together.
constexpr float kEdgeDrop = HEIGHT_SCALE;

/// The palette colours nearest to two means of four colours, given their sums.
std::array<uint8_t, 2> MeanPaletteIndices(ColorPair sums) {
    const auto [first, second] = Weigh((sums + 2 * kLevelIntensity) / (4 * kLevelIntensity), 36, 6, 1);
    return {static_cast<uint8_t>(kFirstCubeColor + first), static_cast<uint8_t>(kFirstCubeColor + second)};
}

/// The same two means as 15-bit colours.
std::array<int, 2> MeanColors(ColorPair sums) {
    constexpr uint16_t kSumPerLevel = 33;
    return Weigh(sums / kSumPerLevel, Rgb555(1, 0, 0), Rgb555(0, 1, 0), Rgb555(0, 0, 1));
}

/// An elevated area shows one ramp of its material along its near edge, one within and one past its far edge.
int ChooseRamp(const SampleBlock& block, const SampleBlock& below) {
    const bool upper = (block.QuartersWith(kVisualElevatedBit) & kUpperHalf) == kUpperHalf;
    const bool lower = (below.QuartersWith(kVisualElevatedBit) & kUpperHalf) == kUpperHalf;
    if (lower) return upper ? kRampUpper : kRampTop;
    return upper ? kRampLower : kRampBottom;
}

const MatCell& MaterialCell(const MyMaterial* materials, Sample sample, int ramp, int shade) {
    return materials[sample.Visual() & kVisualMaterialMask].shade[ramp][shade];
}

/// The ink and the background of a terrain sample, which lie in a MatCell just as in a pair.
ColorPair MaterialColors(const MyMaterial* materials, Sample sample, int ramp) {
    const MatCell& entry = MaterialCell(materials, sample, ramp, sample.Diffuse() / kLightPerShade);
    const ColorPair colors = LoadPair(&entry);
    return sample.IsReflection() ? colors * kFullLight / kReflectionFullLight : colors;
}

/// The four colours of a cell, each pair from left to right, with zeros in the fourth lanes.
struct CellColors {
    ColorPair lower, upper;
};

/// Takes all four samples for colour samples, and lights them.
CellColors LitColors(Int4 look) {
    // Each channel gets a byte of its sample's lane.
    const Int4 levels = (look & Rgb555(31, 0, 0)) | (look & Rgb555(0, 31, 0)) << 3 | (look & Rgb555(0, 0, 31)) << 6;
    const Int4 diffuse = look >> Sample::kDiffuseShift & 0xFF;
    const Int4 light = diffuse | diffuse << 8 | diffuse << 16;
    const Int4 reflected = (look & Sample::kKindMask) == Sample::kKindReflection;

    const auto lit = [&](auto pair_of) {
        const ColorPair scaled = To8Bits(pair_of(levels)) * pair_of(light);
        return pair_of(reflected) ? scaled / kReflectionFullLight : scaled / kFullLight;
    };
    return {lit(LowerPair), lit(UpperPair)};
}

/// Takes all four samples for terrain, which shows the background of its material.
CellColors GroundColors(const MyMaterial* materials, Int4 look, int ramp) {
    constexpr ColorPair kChannels{0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0};
    const auto of = [&](int lane) { return MaterialColors(materials, Sample{look[lane]}, ramp); };
    return {Seconds(of(0), of(1)) & kChannels, Seconds(of(2), of(3)) & kChannels};
}

CellColors SampleColors(const MyMaterial* materials, Int4 look, int ramp) {
    const CellColors lit = LitColors(look);
    const Int4 is_color = (look & Sample::kColor) != 0;
    if (SignBits(is_color) == kWholeCell) return lit;

    const CellColors ground = GroundColors(materials, look, ramp);
    return {LowerPair(is_color) ? lit.lower : ground.lower, UpperPair(is_color) ? lit.upper : ground.upper};
}

/// Whether the cell needs more than the glyph of a material.
bool IsMixed(const SampleBlock& block) {
    const Int4 kind = block.look & Sample::kKindMask;
    return block.QuartersWith(Sample::kColor) ||
           (SignBits(kind == Sample::kKindReflection) && SignBits(kind == Sample::kKindMeshOrEvenPatch));
}

/// Underlines the cell, or strikes it through, where the terrain drops away behind an edge.
void MarkEdge(AnsiCell& cell, const SampleBlock& block, const SampleBlock& below) {
    const float lower = block.height[0] + block.height[1];
    const float drop_within = lower - (block.height[2] + block.height[3]);
    const float drop_before = (below.height[2] + below.height[3]) - lower;
    if (std::max(drop_within, drop_before) <= kEdgeDrop) return;

    cell.gl = drop_within > drop_before ? kGlyphLedge : '_';
    cell.fg = DarkerPaletteIndex(cell.bk, 1);
}

AnsiCell TerrainCell(const MyMaterial* materials, const SampleBlock& block, const SampleBlock& below, int ramp) {
    ColorPair sums{};
    int light = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const Sample sample{block.look[lane]};
        sums += MaterialColors(materials, sample, ramp);
        light += sample.Diffuse();
    }
    const auto [ink, background] = MeanPaletteIndices(sums);
    const int shade = (light + 2 * kLightPerShade) / (4 * kLightPerShade);
    AnsiCell cell{.fg = ink,
                  .bk = background,
                  .gl = MaterialCell(materials, Sample{block.look[0]}, ramp, shade).gl,
                  .spare = kSpareLookedUp};

    const int grid = block.QuartersWith(Sample::kGridLine);
    if (ramp == kRampBottom && grid) cell.gl = linecase_glyph[grid];
    if (ramp == kRampBottom || ramp == kRampUpper) MarkEdge(cell, block, below);
    return cell;
}

/// Whether one loss is smaller than the other by more than a thousandth.
bool DifferClearly(int a, int b) { return std::min(a, b) * 1000 < std::max(a, b) * 999; }

/// Two half blocks, given the sums of the lower and the upper, or of the left and the right, two colours.
AnsiCell SplitCell(ColorPair halves, uint8_t glyph) {
    constexpr uint16_t kRounding = 20;
    const auto [first, second] = MeanColors(2 * halves + kRounding);
    return {.fg = DitheredCell(second).bk, .bk = DitheredCell(first).bk, .gl = glyph};
}

/// One colour for the whole cell, given the same sums.
AnsiCell BlendedCell(ColorPair halves) {
    AnsiCell cell = DitheredCell(MeanColors(halves + Seconds(halves, halves))[0]);
    cell.spare = kSpareLookedUp;
    return cell;
}

/// Splits the cell the way that loses less, if one clearly does and the halves then differ; otherwise blends it.
AnsiCell MixedCell(const CellColors& colors) {
    const auto [lower, upper] = colors;
    const ColorPair left = Firsts(lower, upper), right = Seconds(lower, upper);
    const ColorPair rows = left + right, columns = lower + upper;

    // A half block shows the mean of two samples, and so loses as much as they differ.
    const int loss_as_rows = Difference(left, right);
    const int loss_as_columns = Difference(lower, upper);
    const bool as_rows = loss_as_rows < loss_as_columns;

    // Both outcomes are made and one is picked, as that takes less time than guessing wrong.
    const AnsiCell split = SplitCell(Choose(as_rows, rows, columns), as_rows ? kGlyphUpperHalf : kGlyphRightHalf);
    const AnsiCell outcomes[2] = {BlendedCell(rows), split};
    return outcomes[DifferClearly(loss_as_rows, loss_as_columns) & (split.fg != split.bk)];
}

AnsiCell ConvertBlock(const MyMaterial* materials, const SampleBlock& block, const SampleBlock& below) {
    const int ramp = ChooseRamp(block, below);
    AnsiCell cell = IsMixed(block) ? MixedCell(SampleColors(materials, block.look, ramp))
                                   : TerrainCell(materials, block, below, ramp);
    if (const int line = block.QuartersWith(Sample::kMeshLine)) {
        cell.fg = kBlack;
        cell.gl = linecase_glyph[line];
    }
    return cell;
}

/// Whether nothing was drawn in the block. The grid of the terrain does not show there.
bool IsClear(const SampleBlock& block) {
    return SignBits((block.look & ~Sample::kGridLine) == kClearSample.bits) == kWholeCell;
}

bool Shimmers(const SampleBlock& block, float water) {
    return SignBits((block.height < water) & ((block.look & Sample::kMeshLine) == 0)) == kWholeCell;
}

}  // namespace

// Flattened, since the helpers are called from two places and would otherwise stay calls in the inner loop.
[[gnu::flatten]] void ConvertSamples(const Renderer& renderer, const InverseView& inverse, const MyMaterial* materials,
                                     CellGrid grid) {
    const float water = renderer.camera.water;
    const AnsiCell clear_cell = ConvertBlock(materials, kClearBlock, kClearBlock);
    GlintMap glints(renderer.shimmer, inverse, water);
    for (int y = 0; y < grid.height; ++y) {
        const SampleBlock* const blocks = &renderer.samples.BlockOfCell(0, y);
        const SampleBlock* const below = &renderer.samples.BlockOfCell(0, y - 1);
        AnsiCell* const cells = &grid.At(0, y);
        const int break_column = y == render_break_point[1] ? render_break_point[0] : -1;
        for (int x = 0; x < grid.width; ++x) {
            if (x == break_column) std::fill_n(render_break_point, 2, -1);
            cells[x] = IsClear(blocks[x]) ? clear_cell : ConvertBlock(materials, blocks[x], below[x]);
        }
        for (int x = 0; x < grid.width; ++x)
            if (Shimmers(blocks[x], water)) cells[x].fg = ApplyGlint(cells[x].fg, glints.AtCell(x, y));
    }
}
