#include "assets/packer/internal/maps/materials.h"

#include <algorithm>

namespace {

/// The four lights in which a source gives the colours of a kind of ground.
enum Tone { kDeep, kShaded, kLevel, kSunny, kToneCount };

/// The game's light reaches shade 11 on slopes that face it, and 0 on cliffs that face away.
constexpr std::array<Tone, kMaterialShades> kToneOfShade = {kDeep,   kDeep,  kDeep,  kShaded, kShaded, kShaded,
                                                            kShaded, kLevel, kLevel, kLevel,  kLevel,  kSunny,
                                                            kSunny,  kSunny, kSunny, kSunny};

/// What the edge of raised ground shows: stalks on its near side and their tips on the far side.
constexpr uint8_t kStalkGlyph = 0xB3;
constexpr uint8_t kTipGlyph = '"';

struct Colors {
    Rgb paper, ink;
};
using Tones = std::array<Colors, kToneCount>;

MyMaterial MakeMaterial(const Tones& tones, uint8_t glyph, bool in_shadow) {
    MyMaterial material;
    for (int shade = 0; shade < kMaterialShades; ++shade) {
        const int tone =
            std::max<int>(kDeep, in_shadow ? std::min(kToneOfShade[shade], kLevel) - 1 : kToneOfShade[shade]);
        const Colors &colors = tones[tone], &darker = tones[std::max<int>(kDeep, tone - 1)];
        material.shade[kRampBottom][shade] = {.fg = colors.ink, .gl = glyph, .bg = colors.paper};
        material.shade[kRampUpper][shade] = material.shade[kRampBottom][shade];
        material.shade[kRampLower][shade] = {.fg = colors.paper, .gl = kStalkGlyph, .bg = darker.paper};
        material.shade[kRampTop][shade] = {.fg = colors.ink, .gl = kTipGlyph, .bg = colors.paper};
    }
    return material;
}

}  // namespace

Materials ReadMaterials(const std::filesystem::path& path) {
    Materials materials;
    int used = 0;
    for (Statement& statement : ReadSource(path)) {
        const std::string& name = statement.TakeWord();
        Tones tones;
        for (Colors& colors : tones) colors = {statement.TakeColor(), statement.TakeColor()};
        GroundKind kind{.first = used, .count = 0, .raised = statement.Take("raised")};
        for (; kind.count == 0 || statement.HasMore(); ++kind.count, ++used) {
            if (used == kInShadow) statement.Fail("the material table is full");
            const uint8_t glyph = statement.TakeGlyph();
            materials.table[used] = MakeMaterial(tones, glyph, false);
            materials.table[used + kInShadow] = MakeMaterial(tones, glyph, true);
        }
        statement.Finish();
        statement.Define(materials.kinds, name, kind);
    }
    return materials;
}
