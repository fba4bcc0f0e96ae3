// The journal is one flat sequence with a cursor. Groups are no records of their own: each record notes how many of
// them it shares with the one before, so a step at some level runs on until it meets a record that shares no more.
#include "editor/tools/urdo.h"

#include <algorithm>
#include <array>
#include <deque>
#include <utility>
#include <variant>

#include "base/assertion.h"

namespace {

constexpr int kMaxOpenGroups = 64;

int64_t bytes = 0;  ///< Of the records, and of the patches that they hold.

/// The diagonals of a PatchBlock. History is linear, so a record always finds the same patches there.
struct BlockDiags {
    explicit BlockDiags(const PatchBlock& block) {
        for (size_t i = 0; i < block.size(); ++i) diag[i] = block[i] ? GetTerrainDiag(block[i]) : 0;
    }

    void SwapWith(const PatchBlock& block) {
        const BlockDiags current(block);
        for (size_t i = 0; i < block.size(); ++i)
            if (block[i]) SetTerrainDiag(block[i], diag[i]);
        *this = current;
    }

    std::array<uint16_t, std::tuple_size_v<PatchBlock>> diag;
};

// Each `Do` swaps a record's state with the map's, so the same call undoes and redoes.

struct URDO_PatchCreate {
    Terrain* terrain;
    Patch* patch;
    int x, y;
    BlockDiags around;  ///< Adding a patch also turns diagonals of its neighbours.
    bool attached = true;

    void Do() {
        if (attached) bytes += TerrainDetach(terrain, patch, nullptr, nullptr);
        around.SwapWith(GetTerrainBlock(terrain, x, y));
        if (!attached) bytes -= TerrainAttach(terrain, patch, x, y);
        attached = !attached;
    }
};

struct URDO_PatchUpdateHeight {
    explicit URDO_PatchUpdateHeight(Patch* edited) : patch(edited), diags(GetTerrainBlock(edited)) {
        std::copy_n(GetTerrainHeightMap(patch), height.size(), height.begin());
    }

    void Do() {
        std::swap_ranges(height.begin(), height.end(), GetTerrainHeightMap(patch));
        diags.SwapWith(GetTerrainBlock(patch));
        UpdateTerrainHeightMapKeepingDiags(patch);
    }

    Patch* patch;
    std::array<uint16_t, kHeightMapSize> height;
    BlockDiags diags;
};

struct URDO_PatchUpdateVisual {
    explicit URDO_PatchUpdateVisual(Patch* edited) : patch(edited) {
        std::copy_n(GetTerrainVisualMap(patch), visual.size(), visual.begin());
    }

    void Do() {
        std::swap_ranges(visual.begin(), visual.end(), GetTerrainVisualMap(patch));
        UpdateTerrainVisualMap(patch);
    }

    Patch* patch;
    std::array<uint16_t, kVisualMapSize> visual;
};

struct URDO_PatchDiag {
    Patch* patch;
    uint16_t diag;

    void Do() { SetTerrainDiag(patch, std::exchange(diag, GetTerrainDiag(patch))); }
};

struct URDO_InstCreate {
    Inst* inst;
    bool present = true;

    void Do() {
        if (present)
            SoftInstDel(inst);
        else
            SoftInstAdd(inst);
        present = !present;
    }
};

using Change =
    std::variant<URDO_PatchCreate, URDO_PatchUpdateHeight, URDO_PatchUpdateVisual, URDO_PatchDiag, URDO_InstCreate>;

struct URDO {
    void Do();
    /// Gives up what the record holds. A patch or instance that several records name is held by the one that took it
    /// out last.
    void Free();

    Change change;
    int shared_groups;  ///< How many groups hold both this record and the one before it.
};

std::deque<URDO> records;  ///< Oldest first.
size_t done = 0;           ///< The records from here on are undone.
int group_open = 0;
int groups_kept_open = 0;  ///< The fewest that were open at any time since the last record.

void URDO::Do() {
    std::visit([](auto& kind) { kind.Do(); }, change);
}

void URDO::Free() {
    if (const auto* tile = std::get_if<URDO_PatchCreate>(&change); tile && !tile->attached)
        bytes -= TerrainDispose(tile->patch);
    if (const auto* placed = std::get_if<URDO_InstCreate>(&change); placed && !placed->present)
        HardInstDel(placed->inst);
    bytes -= sizeof(URDO);
}

void DiscardFrom(size_t first) {
    for (; records.size() > first; records.pop_back()) records.back().Free();
    done = first;
}

void PurgeRedo() { DiscardFrom(done); }

URDO& Record(const Change& change) {
    PurgeRedo();
    records.push_back({change, std::exchange(groups_kept_open, group_open)});
    bytes += sizeof(URDO);
    ++done;
    return records.back();
}

Inst* RecordNewInst(Inst* inst) {
    if (inst) Record(URDO_InstCreate{inst});
    return inst;
}

/// Whether the cursor lies between two steps of `level`.
bool AtEdgeOfStep(int level) { return done == records.size() || records[done].shared_groups <= level; }

enum class Direction { kUndo, kRedo };

void Step(Direction direction, int level) {
    ASSERT(!group_open);
    const bool undo = direction == Direction::kUndo;
    World* regained = nullptr;
    while (undo ? URDO_CanUndo() : URDO_CanRedo()) {
        URDO& record = records[undo ? --done : done++];
        record.Do();
        if (const auto* placed = std::get_if<URDO_InstCreate>(&record.change); placed && placed->present)
            regained = GetInstWorld(placed->inst);
        if (AtEdgeOfStep(level)) break;
    }
    // An instance that comes back outside the tree's box would stay loose, where no pick finds it.
    RebuildWorld(regained, false);
}

}  // namespace

Inst* URDO_Create(Mesh* mesh, int flags, const double tm[16], int story_id) {
    return RecordNewInst(CreateInst(mesh, flags, tm, nullptr, story_id));
}

Inst* URDO_Create(World* world, Sprite* sprite, int flags, const float pos[3], float yaw, int anim, int frame,
                  const int reps[4], int story_id) {
    return RecordNewInst(CreateInst(world, sprite, flags, pos, yaw, anim, frame, reps, nullptr, story_id));
}

Inst* URDO_Create(World* world, Item* item, int flags, const float pos[3], float yaw, int story_id) {
    return RecordNewInst(CreateInst(world, item, flags, pos, yaw, story_id));
}

void URDO_Delete(Inst* inst) { Record(URDO_InstCreate{inst}).Do(); }

Patch* URDO_Create(Terrain* terrain, int x, int y, int z) {
    ASSERT(!GetTerrainPatch(terrain, x, y));
    const BlockDiags around(GetTerrainBlock(terrain, x, y));
    Patch* patch = AddTerrainPatch(terrain, x, y, z);
    if (patch) Record(URDO_PatchCreate{terrain, patch, x, y, around});
    return patch;
}

void URDO_Delete(Terrain* terrain, Patch* patch) {
    int x, y;
    GetTerrainPatch(terrain, patch, &x, &y);
    Record(URDO_PatchCreate{terrain, patch, x, y, BlockDiags(GetTerrainBlock(patch))}).Do();
}

void URDO_Patch(Patch* patch, bool visual) {
    if (visual)
        Record(URDO_PatchUpdateVisual(patch));
    else
        Record(URDO_PatchUpdateHeight(patch));
}

void URDO_Diag(Patch* patch) { Record(URDO_PatchDiag{patch, GetTerrainDiag(patch)}); }

void URDO_Open() {
    ASSERT(group_open < kMaxOpenGroups);
    PurgeRedo();
    ++group_open;
}

void URDO_Close() {
    ASSERT(group_open > 0);
    groups_kept_open = std::min(groups_kept_open, --group_open);
}

void URDO_Undo(int level) { Step(Direction::kUndo, level); }

void URDO_Redo(int level) { Step(Direction::kRedo, level); }

bool URDO_CanUndo() { return !group_open && done > 0; }

bool URDO_CanRedo() { return !group_open && done < records.size(); }

void URDO_Purge() {
    ASSERT(!group_open);
    DiscardFrom(0);
}

int64_t URDO_Bytes() { return bytes; }
