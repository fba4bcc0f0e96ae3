// Editing the material table. The edits apply to `active_material`, heed the three `paint_mat_` switches where they
// deal with single entries, and mark what they change in `changed_materials`. They are not journaled.
#pragma once

#include <string>

struct Editor;

/// The whole table and nothing else, in the working directory.
constexpr const char* kMaterialFilePath = "temp.mat";

struct MatEntry {
    int ramp;   ///< 0..kMaterialRamps - 1.
    int shade;  ///< 0..kMaterialShades - 1.
};

/// Material 0 is plain grey, and the others are random.
void SetDefaultMaterials(Editor& editor);

/// Gives the entry the active glyph and the two paint colours.
void PaintMatEntry(Editor& editor, MatEntry entry);
/// Takes them from it.
void PickMatEntry(Editor& editor, MatEntry entry);
/// In each ramp from the one entry's to the other's, fills the shades between theirs with a gradient.
void FillMatGradient(Editor& editor, MatEntry from, MatEntry to);

void CopyRamp(Editor& editor, int ramp);
void PasteRamp(Editor& editor, int ramp);
/// Moves the entries round by `places`: -1 towards shade 0, +1 away from it.
void RotateRamp(Editor& editor, int ramp, int places);

// Both return one line for the user on what went wrong, and then have changed nothing; empty on success.

[[nodiscard]] std::string ExportMaterials(const Editor& editor);
/// A short file replaces as much of the table as it holds.
[[nodiscard]] std::string ImportMaterials(Editor& editor);
