// The editor without its window: the settings, the chosen assets and the state of the tools, in one struct that every
// operation takes. The panels write the settings directly, and view.h turns them and the mouse into edits.
//
// The edited map and the camera's target are shared with the game windows, so they are the host globals `terrain`,
// `world`, `pos_x`, `pos_y`, `pos_z`, `rot_yaw` and `probe_z` (engine/host/host.h). This library defines those seven,
// and there is therefore one Editor at a time. Nothing in this folder calls GL or the UI library.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "editor/tools/brushes.h"
#include "editor/tools/camera.h"
#include "editor/tools/dialog.h"
#include "editor/tools/library.h"
#include "editor/tools/merge.h"
#include "editor/tools/mouse_queue.h"
#include "editor/tools/random.h"
#include "editor/tools/strokes.h"
#include "engine/host/host.h"
#include "engine/map/material.h"

/// The tool that a click in the view uses.
enum class EditMode { kSculpt, kMaterialId, kMesh, kMaterialElev, kSprite, kItem };

// The widest ranges of the settings that the tools depend on

constexpr float kMinBrushRadius = 1;
constexpr float kMaxBrushRadius = 100;
constexpr float kMaxBrushAlpha = 0.5f;

struct Editor {
    /// Called before NEW or LOAD deletes the map, to close the game windows that play on it. May be null.
    void (*close_games)() = nullptr;
    std::string root_path;  ///< The working directory at start-up, ending in '/'.
    Random random;

    MaterialTable mat{};
    /// The materials that changed since whoever keeps a copy of them last cleared this; at first all.
    std::bitset<kMaterialCount> changed_materials;
    std::array<MyPalette, kPaletteCount> pal{};
    int palettes_loaded = 0;  ///< So many come from files, and the rest are random.

    // What is chosen
    EditMode edit_mode = EditMode::kSculpt;
    Mesh* active_mesh = nullptr;
    Sprite* active_sprite = nullptr;
    Sprite* item_preview_sprite = nullptr;
    int active_item = 0;
    int active_material = 0;
    int active_elev = 0;
    int active_glyph = '@';
    int active_palette = 0;
    int active_font = 0;

    // The camera
    float rot_pitch = kMinPitch;  ///< Degrees.
    float font_size = 10;         ///< The zoom: pixels to a world unit.
    bool spin_anim = false;

    // The brush
    float br_radius = 10;   ///< World units. For painting it is the diameter.
    float br_alpha = 0.5f;  ///< Strength; below zero it lowers or sharpens.
    bool br_limit = false;  ///< Whether the brush stops at the height `probe_z`.

    // The light
    float lit_yaw = 45;    ///< Degrees, at noon.
    float lit_pitch = 30;  ///< Degrees, at noon.
    float lit_time = 12;   ///< Hours.
    float ambience = 0.5f;

    // What a click paints into a material's entry
    std::array<float, 3> paint_mat_fg = {0.2f, 0.3f, 0.4f};
    std::array<float, 3> paint_mat_bg = {0.2f, 0.2f, 0.1f};
    bool paint_mat_glyph = true;
    bool paint_mat_foreground = true;
    bool paint_mat_background = true;
    std::array<MatCell, kMaterialShades> mat_clip{};  ///< The ramp that was copied last.

    // What is going on
    Mouse mouse;
    CameraDrag camera_drag;
    Stroke stroke;
    bool diag_flipped = false;  ///< This press has flipped a diagonal already.
    bool inst_added = false;    ///< This press has placed, picked or deleted an instance already.
    Gather gather;
    FileDialog dialog;
    Merge merge;
};

/// Reads the meshes, sprites and palettes under the working directory and starts on a flat terrain. Load the game's
/// sprites and install the terrain's mirror first.
Editor* CreateEditor();
/// Frees the editor, its journal and the map. Close the game windows first. The sprites keep their cookies.
void DeleteEditor(Editor* editor);

/// Where meshes are read from, wherever the file dialog has gone since the start.
std::string GetMeshFolder(const Editor& editor);

/// Ends a running stroke and forgets the whole history.
void PurgeHistory(Editor& editor);

/// The display names of the item prototypes, in the order of `active_item`.
std::vector<const char*> ListItemNames();
/// The prototype that `active_item` names, or null.
const ItemProto* GetActiveItemProto(const Editor& editor);
/// Points `active_sprite` and `item_preview_sprite` at the two sprites of the active item.
void ShowActiveItem(Editor& editor);
