// The shadow under the centre of the view, where the player stands.
#include <algorithm>
#include <cmath>

#include "engine/render/internal/renderer.h"
#include "engine/terrain/terrain.h"

namespace {

constexpr int kShadowHalfWidth = 5;         ///< Samples either side of the centre that are looked at.
constexpr float kShadowReach = 64;          ///< Height units above and below the centre.
constexpr double kShadowRadiusSquared = 2;  ///< Square world units.
constexpr int kShadowLight = 180;           ///< What is left of kFullLight.

/// Terrain in the shadow loses its glyphs, and keeps only the colour of its material.
Sample Darken(Sample sample, const MyMaterial* materials) {
    if (sample.IsColor())
        return Sample::Make(sample.Visual(), sample.Diffuse() * kShadowLight / kFullLight, sample.Flags());

    const int shade = std::min((sample.Visual() & kVisualShadeMask) >> kVisualShadeShift, kMaterialShades - 1);
    const auto [r, g, b] = materials[sample.Visual() & kVisualMaterialMask].shade[kRampUpper][shade].bg;
    const int32_t kind = sample.Flags() & Sample::kKindMask;
    return Sample::Make(Rgb555(To5Bits(r), To5Bits(g), To5Bits(b)), kShadowLight, kind | Sample::kColor);
}

bool InShadow(const Camera& camera, const InverseView& inverse, int column, int row, float height) {
    if (!(std::abs(height - camera.pos[2]) <= kShadowReach)) return false;
    const Double2 away =
        inverse.Apply(column, row, height) / kViewUnitsPerWorldUnit - Double2{camera.pos[0], camera.pos[1]};
    return away[0] * away[0] + away[1] * away[1] <= kShadowRadiusSquared;
}

}  // namespace

void DrawShadow(SampleBuffer& samples, const Camera& camera, const InverseView& inverse, const MyMaterial* materials) {
    const int centre = camera.w + 1 + 2 * camera.scroll[0];
    const int left = std::max(centre - kShadowHalfWidth, 0);
    const int right = std::min(centre + kShadowHalfWidth, samples.sample_w - 1);
    for (int y = 0; y < samples.sample_h; ++y) {
        for (int x = left; x <= right; ++x) {
            SampleBlock& block = samples.BlockOfSample(x, y);
            const int lane = SampleBuffer::Lane(x, y);
            if (InShadow(camera, inverse, x, y, block.height[lane]))
                block.look[lane] = Darken(Sample{block.look[lane]}, materials).bits;
        }
    }
}
