// Splitting each height cell along the diagonal that follows the lie of the land.
#include <algorithm>
#include <cstdlib>

#include "base/assertion.h"
#include "engine/terrain/internal/tree.h"

namespace {

/// A patch and its neighbours, addressed by the samples and cells of the one in the middle.
class Tap3x3 {
public:
    explicit Tap3x3(Patch* c) {
        ASSERT(c);
        block_ = GetTerrainBlock(c);
    }

    /// Chooses the diagonals of the middle patch's cells and of the ring of cells around them.
    void Update() const {
        // A cell looks one sample beyond its corners, so the ring looks two beyond the patch.
        constexpr int kMargin = 2;
        constexpr int kSide = kHeightSamples + 2 * kMargin;
        int heights[kSide][kSide];
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) heights[y][x] = Sample(x - kMargin, y - kMargin);

        for (int cy = -1; cy <= HEIGHT_CELLS; ++cy) {
            for (int cx = -1; cx <= HEIGHT_CELLS; ++cx) {
                const auto rising = [&](int i, int j) { return heights[kMargin + cy + j][kMargin + cx + i]; };
                const auto falling = [&](int i, int j) { return rising(i, 1 - j); };
                SetDiag(cx, cy, Bend(falling) < Bend(rising));
            }
        }
    }

private:
    /// How much the ground curves along the diagonal from at(0, 0) to at(1, 1). Zero on a plane.
    template <typename At>
    static int Bend(const At& at) {
        const int beyond = at(2, 2) + at(1, 2) + at(2, 1) + at(-1, -1) + at(-1, 0) + at(0, -1);
        const int within = at(0, 0) + at(1, 1) + 2 * at(1, 0) + 2 * at(0, 1);
        return std::abs(beyond - within);
    }

    /// Which patch along one axis holds `index`, when the middle one has `count`: -1, 0 or 1.
    static int Step(int index, int count) { return index < 0 ? -1 : index >= count; }

    /// Where a neighbour is missing, the nearest sample of the middle patch stands in.
    int Sample(int x, int y) const {
        const Offset offset = {Step(x, kHeightSamples), Step(y, kHeightSamples)};
        if (const Patch* patch = block_[BlockIndex(offset)])
            return patch->height_map[SampleIndex(x - offset.dx * HEIGHT_CELLS, y - offset.dy * HEIGHT_CELLS)];
        const Patch* middle = block_[BlockIndex({0, 0})];
        return middle->height_map[SampleIndex(std::clamp(x, 0, HEIGHT_CELLS), std::clamp(y, 0, HEIGHT_CELLS))];
    }

    void SetDiag(int cx, int cy, bool set) const {
        const Offset offset = {Step(cx, HEIGHT_CELLS), Step(cy, HEIGHT_CELLS)};
        Patch* patch = block_[BlockIndex(offset)];
        if (!patch) return;
        const uint16_t bit = DiagBit(cx - offset.dx * HEIGHT_CELLS, cy - offset.dy * HEIGHT_CELLS);
        patch->diag = set ? patch->diag | bit : patch->diag & ~bit;
    }

    PatchBlock block_;
};

}  // namespace

void ChooseDiagonals(Patch* centre) { Tap3x3(centre).Update(); }
