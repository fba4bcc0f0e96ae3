// Terrains for tests, and ways to look at them.
#pragma once

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/terrain/terrain.h"

struct TerrainDeleter {
    void operator()(Terrain* terrain) const { DeleteTerrain(terrain); }
};
using OwnedTerrain = std::unique_ptr<Terrain, TerrainDeleter>;

/// What a query says about a patch.
struct Report {
    Patch* patch;
    int x, y, edges;

    bool operator==(const Report&) const = default;
};

inline void AppendReport(Patch* patch, int x, int y, int edges, void* reports) {
    static_cast<std::vector<Report>*>(reports)->push_back({patch, x, y, edges});
}

inline std::vector<Report> AllPatches(const Terrain* terrain, int mask = 0) {
    std::vector<Report> reports;
    QueryTerrain(terrain, 0, nullptr, mask, AppendReport, &reports);
    return reports;
}

inline int RandomInt(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution(low, high)(random);
}

/// Patches with holes between them, up to 6 places from (0, 0); every height, cell and diagonal is random.
inline OwnedTerrain RandomTerrain(std::mt19937& random, int attempts) {
    OwnedTerrain terrain(CreateTerrain());
    for (int i = 0; i < attempts; ++i) {
        const int x = RandomInt(random, -6, 6), y = RandomInt(random, -6, 6), floor = RandomInt(random, 1, 600);
        Patch* patch = AddTerrainPatch(terrain.get(), x, y, 0);
        std::generate_n(GetTerrainHeightMap(patch), kHeightMapSize, [&] { return floor + RandomInt(random, 0, 200); });
        std::generate_n(GetTerrainVisualMap(patch), kVisualMapSize, std::ref(random));
        UpdateTerrainHeightMap(patch);
    }
    for (const Report& report : AllPatches(terrain.get())) SetTerrainDiag(report.patch, random());
    return terrain;
}
