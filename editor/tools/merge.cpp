/*
 * Loads a second map beside the edited one and folds it in on commit. MergeOpen gives the preview
 * a terrain and a world of its own, which the Merge owns until a commit or a cancel drops them. A
 * commit fixes the displacement, lists the displaced patches, and then writes patches, meshes,
 * sprites and items into the global `terrain` and `world` within one URDO group. The terrain is
 * displaced by shifting its base during a query, the instances by the callbacks that copy them.
 */
#include "editor/tools/merge.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/assertion.h"
#include "base/numeric.h"
#include "editor/tools/internal/tool_step.h"
#include "editor/tools/urdo.h"

namespace {

struct PreviewPatch {
    // Belongs to the preview's terrain, so the list must be used up before MergeCancel frees that.
    Patch* patch;
    PatchPlace place;  ///< In the edited map.
};

void CollectPatch(Patch* patch, int x, int y, int /*edges*/, void* patches) {
    // The query reports world units, while GetTerrainPatch and URDO_Create take patch indices.
    static_cast<std::vector<PreviewPatch>*>(patches)->push_back({patch, {x / VISUAL_CELLS, y / VISUAL_CELLS}});
}

/// Returns the patch that it had to add, or null if the edited map had one there.
Patch* CommitPatch(const PreviewPatch& from) {
    Patch* const existing = GetTerrainPatch(terrain, from.place.x, from.place.y);
    // 0 is the least a uint16_t can hold, so the height asked for here never wins over the merged
    // ground in the maximum below.
    Patch* const patch = existing ? existing : URDO_Create(terrain, from.place.x, from.place.y, 0);
    if (!existing) {
        // Each URDO_Patch call comes before the write that it covers, `true` for the visual map
        // and `false` for the heights. A patch that was already there keeps its visual map.
        URDO_Patch(patch, true);
        std::copy_n(GetTerrainVisualMap(from.patch), kVisualMapSize, GetTerrainVisualMap(patch));
        UpdateTerrainVisualMap(patch);
    }

    URDO_Patch(patch, false);
    uint16_t* heights = GetTerrainHeightMap(patch);
    const uint16_t* merged = GetTerrainHeightMap(from.patch);
    for (int i = 0; i < kHeightMapSize; ++i) heights[i] = std::max(heights[i], merged[i]);
    UpdateTerrainHeightMap(patch);
    return existing ? nullptr : patch;
}

/// The added patches take their diagonals last, since committing a patch turns those of its neighbours.
void CommitPatches(const std::vector<PreviewPatch>& patches) {
    std::vector<std::pair<Patch*, uint16_t>> diagonals;
    // Patches that were already there yield null here and so keep their own diagonals.
    for (const PreviewPatch& from : patches)
        if (Patch* added = CommitPatch(from)) diagonals.emplace_back(added, GetTerrainDiag(from.patch));
    for (const auto& [patch, diag] : diagonals) {
        URDO_Diag(patch);
        SetTerrainDiag(patch, diag);
    }
}

/// `cookie` is the Merge.
template <typename Number>
void Displace(Number* xyz, const void* cookie) {
    const auto& merge = *static_cast<const Merge*>(cookie);
    xyz[0] += static_cast<Number>(merge.dx) * VISUAL_CELLS;
    xyz[1] += static_cast<Number>(merge.dy) * VISUAL_CELLS;
}

void CommitMesh(Mesh* mesh, const double tm[16], void* cookie) {
    Matrix moved;
    // Works on a copy, since `tm` is the preview's own transform.
    std::copy_n(tm, moved.size(), moved.begin());
    Displace(&moved[kTranslationElement], cookie);
    // The mesh belongs to the preview's world, so its counterpart in the edited world is looked up
    // by name. Without one the instance is left out.
    if (Mesh* own = FindMesh(world, GetMeshName(mesh))) URDO_Create(own, kPlacedInstFlags, moved.data(), kNoStoryId);
}

void CommitSprite(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame, const int reps[4],
                  void* cookie) {
    float moved[3] = {pos[0], pos[1], pos[2]};
    Displace(moved, cookie);
    // Items arrive through the sprite callback as well. Only those for editing are taken over,
    // because PlaceItem makes the live twin itself.
    const Item* item = GetInstItem(inst, nullptr, nullptr);
    if (!item)
        URDO_Create(world, sprite, kPlacedInstFlags, moved, yaw, anim, frame, reps, kNoStoryId);
    else if (item->purpose == Item::EDIT)
        PlaceItem(item->proto, item->count, moved, yaw);
}

}  // namespace

std::string MergeOpen(Editor& editor, const std::string& path) {
    Merge& merge = editor.merge;
    // A preview must be committed or cancelled before the next one is opened.
    ASSERT(!merge._terrain && !merge._world);
    Map map = LoadMap(path, GetMeshFolder(editor), MapUse::kEdit);
    // Where the file yields no terrain or no world, an empty one takes its place, so that an open
    // preview has both even after an error.
    merge._terrain.reset(map.terrain ? map.terrain.release() : CreateTerrain());
    merge._world.reset(map.world ? map.world.release() : CreateWorld());
    return map.error;
}

std::string MergeCommit(Editor& editor) {
    Merge& merge = editor.merge;
    // Takes the target as it is now, not as it was when the preview was last shown.
    FollowTarget(merge);
    std::vector<PreviewPatch> patches;
    if (!QueryMergeTerrain(merge, 0, nullptr, CollectPatch, &patches))
        return "the map would lie beyond the edge of the world";

    // A running stroke holds a URDO group of its own open, which has to be closed before the merge
    // opens one. This waits until the merge can no longer be refused, so a refusal leaves the
    // stroke running.
    EndStroke(editor.stroke);
    URDO_Open();
    CommitPatches(patches);
    const QueryWorldCB commit = {CommitMesh, CommitSprite};
    QueryWorld(merge._world.get(), 0, nullptr, &commit, &merge);
    RebuildWorld(world, false);
    URDO_Close();
    // Comes last, because `patches` and the queried meshes live in the preview.
    MergeCancel(editor);
    return {};
}

void MergeCancel(Editor& editor) {
    editor.merge._terrain.reset();
    editor.merge._world.reset();
}

void FollowTarget(Merge& merge) {
    merge.dx = RoundToInt(double{pos_x} / VISUAL_CELLS);
    merge.dy = RoundToInt(double{pos_y} / VISUAL_CELLS);
}

bool QueryMergeTerrain(const Merge& merge, int planes, const double plane[][4], QueryTerrainFn report, void* cookie) {
    Terrain* preview = merge._terrain.get();
    if (!preview) return true;
    int base[2];
    GetTerrainBase(preview, base);
    // Lowering the base raises the places reported: with base 10, stored column 12 lies at 2; with
    // `dx` 3 the base becomes 7 and the column lies at 5.
    const int displaced[2] = {base[0] - merge.dx, base[1] - merge.dy};
    if (!SetTerrainBase(preview, displaced)) return false;
    QueryTerrain(preview, planes, plane, kAllSides, report, cookie);
    // Without this the displacement would add up from one call to the next.
    SetTerrainBase(preview, base);
    return true;
}
