/*
 * Edits a table of materials in place, where each material holds ramps of entries that pair a
 * glyph with two colours. Edits to ramps go through EditRamp, which marks the active material as
 * changed, while replacing the whole table marks all of them. Single entries pass through
 * ApplyPaint, so the paint switches decide which parts are touched; pasting and rotating work on
 * whole ramps and ignore the switches. Export and import move the table to and from one fixed
 * file.
 */
#include "editor/tools/materials.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/cell.h"
#include "base/file.h"
#include "base/numeric.h"
#include "editor/tools/editor.h"

namespace {

using Ramp = std::array<MatCell, kMaterialShades>;

constexpr Rgb kPlainBackground = {207, 207, 207};
/// Material 0: the one entry of each of its ramps.
constexpr MatCell kPlainRamps[kMaterialRamps] = {
    {{255, 255, 255}, ',', kPlainBackground},
    {{160, 160, 160}, ' ', kPlainBackground},
    {{100, 100, 100}, '!', kPlainBackground},
    {{0, 0, 0}, ' ', kPlainBackground},
};

MatCell RandomEntry(Random& random) {
    MatCell entry = {};
    // The order of the draws matters: the generator starts from the same seed on every run, so
    // swapping these lines would give other default materials.
    for (uint8_t& channel : entry.bg) channel = random.NextByte();
    for (uint8_t& channel : entry.fg) channel = random.NextByte();
    entry.gl = random.NextByte();
    return entry;
}

// Marks the material before handing out the reference, so callers need not do it themselves. An
// edit that ends up changing nothing marks it too.
Ramp& EditRamp(Editor& editor, int ramp) {
    editor.changed_materials.set(editor.active_material);
    return editor.mat[editor.active_material].shade[ramp];
}

/// Copies the parts of `paint` that are switched on.
void ApplyPaint(const Editor& editor, const MatCell& paint, MatCell& entry) {
    if (editor.paint_mat_glyph) entry.gl = paint.gl;
    if (editor.paint_mat_foreground) entry.fg = paint.fg;
    if (editor.paint_mat_background) entry.bg = paint.bg;
}

Rgb ToBytes(const std::array<float, 3>& color) {
    // Rounds instead of truncating, so that a byte that went through ToFractions comes back as
    // itself even if the float product falls just short of it.
    const auto channel = [&](int i) { return Saturate<uint8_t>(std::round(color[i] * UINT8_MAX)); };
    return {channel(0), channel(1), channel(2)};
}

std::array<float, 3> ToFractions(const Rgb& color) {
    const auto channel = [&](int i) { return static_cast<float>(color[i]) / UINT8_MAX; };
    return {channel(0), channel(1), channel(2)};
}

/// `step` of `steps` on the way from `a` to `b`; halves round up.
Rgb Mix(const Rgb& a, const Rgb& b, int step, int steps) {
    const auto channel = [&](int i) {
        // Example: from 10 to 20, step 1 of 4 gives (30 + 20 + 2) / 4 = 13 for an exact 12.5.
        // `steps` must not be 0.
        return static_cast<uint8_t>((a[i] * (steps - step) + b[i] * step + steps / 2) / steps);
    };
    return {channel(0), channel(1), channel(2)};
}

// Reads errno, so it has to run straight after the file function that failed.
std::string DescribeFileError() { return std::string(kMaterialFilePath) + ": " + std::strerror(errno); }

}  // namespace

void SetDefaultMaterials(Editor& editor) {
    for (int ramp = 0; ramp < kMaterialRamps; ++ramp) editor.mat[0].shade[ramp].fill(kPlainRamps[ramp]);
    for (MyMaterial& material : std::span(editor.mat).subspan(1))
        for (Ramp& ramp : material.shade)
            for (MatCell& entry : ramp) entry = RandomEntry(editor.random);
    editor.changed_materials.set();
}

void PaintMatEntry(Editor& editor, MatEntry entry) {
    const auto glyph = static_cast<uint8_t>(editor.active_glyph);
    const MatCell paint = {ToBytes(editor.paint_mat_fg), glyph, ToBytes(editor.paint_mat_bg)};
    ApplyPaint(editor, paint, EditRamp(editor, entry.ramp)[entry.shade]);
}

void PickMatEntry(Editor& editor, MatEntry entry) {
    // Reads the table directly and not through EditRamp, since picking changes the settings of the
    // brush and leaves the material unmarked.
    const MatCell& picked = editor.mat[editor.active_material].shade[entry.ramp][entry.shade];
    if (editor.paint_mat_glyph) editor.active_glyph = picked.gl;
    if (editor.paint_mat_foreground) editor.paint_mat_fg = ToFractions(picked.fg);
    if (editor.paint_mat_background) editor.paint_mat_bg = ToFractions(picked.bg);
}

void FillMatGradient(Editor& editor, MatEntry from, MatEntry to) {
    const int first = std::min(from.shade, to.shade);
    const int steps = std::abs(to.shade - from.shade);
    for (int index = std::min(from.ramp, to.ramp); index <= std::max(from.ramp, to.ramp); ++index) {
        Ramp& ramp = EditRamp(editor, index);
        const MatCell a = ramp[first], b = ramp[first + steps];
        // Both ends keep their entries, and neighbouring or equal shades leave nothing to fill, so
        // Mix never divides by 0.
        for (int i = 1; i < steps; ++i) {
            // The glyph cannot be blended and comes from the nearer end, with a tie going to `b`:
            // of 4 steps, step 1 takes that of `a`, and steps 2 and 3 that of `b`.
            const MatCell paint = {Mix(a.fg, b.fg, i, steps), i < steps - i ? a.gl : b.gl, Mix(a.bg, b.bg, i, steps)};
            ApplyPaint(editor, paint, ramp[first + i]);
        }
    }
}

void CopyRamp(Editor& editor, int ramp) { editor.mat_clip = editor.mat[editor.active_material].shade[ramp]; }

void PasteRamp(Editor& editor, int ramp) { EditRamp(editor, ramp) = editor.mat_clip; }

void RotateRamp(Editor& editor, int ramp, int places) {
    Ramp& entries = EditRamp(editor, ramp);
    // std::rotate brings the entry at its middle argument to the front. For +1 that is the last
    // entry, so the others move up by one; for -1 it is entry 1, as the remainder wraps
    // kMaterialShades + 1 to 1. `places` must not exceed kMaterialShades, or the remainder can
    // turn negative.
    std::rotate(entries.begin(), entries.begin() + (kMaterialShades - places) % kMaterialShades, entries.end());
}

std::string ExportMaterials(const Editor& editor) {
    ByteWriter bytes;
    WriteLE(bytes, editor.mat);
    return ReplaceFile(kMaterialFilePath, bytes) ? std::string() : DescribeFileError();
}

std::string ImportMaterials(Editor& editor) {
    const auto bytes = ReadFile(kMaterialFilePath);
    if (!bytes) return DescribeFileError();
    // Bytes beyond the size of the table are ignored.
    std::copy_n(bytes->begin(), std::min(bytes->size(), sizeof(editor.mat)), reinterpret_cast<uint8_t*>(&editor.mat));
    editor.changed_materials.set();
    return {};
}
