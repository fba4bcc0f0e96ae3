// Merging another map into the edited one. It is first shown as a preview that follows the camera's target, and then
// committed as one action of the journal.
#pragma once

#include <memory>
#include <string>

#include "engine/map/map.h"

struct Editor;

struct Merge {
    std::unique_ptr<Terrain, Map::Deleter> _terrain;  ///< Null without a preview.
    std::unique_ptr<World, Map::Deleter> _world;      ///< Null without a preview.
    /// How far the preview is displaced, in patches. Its instances belong VISUAL_CELLS times as many world units away
    /// from where `_world` has them.
    int dx = 0, dy = 0;
};

/// Makes as much of the file as can be read the preview, of which there must be none. Returns one line for the user if
/// that was not all of it.
[[nodiscard]] std::string MergeOpen(Editor& editor, const std::string& path);
/// Takes the higher ground where both maps have a patch, and adds the other patches, the sprites, the items, and the
/// instances of those meshes that the edited world has too. Drops the preview.
/// If the patches would lie beyond the reach of a terrain, it changes nothing and returns one line for the user.
[[nodiscard]] std::string MergeCommit(Editor& editor);
void MergeCancel(Editor& editor);

/// Moves the preview to the corner of a patch nearest to the camera's target.
void FollowTarget(Merge& merge);
/// QueryTerrain on the displaced preview, with the mask kAllSides. Reports nothing without a preview; nor, returning
/// false, when it would lie beyond the reach of a terrain.
bool QueryMergeTerrain(const Merge& merge, int planes, const double plane[][4], QueryTerrainFn report, void* cookie);
