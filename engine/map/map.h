// A whole map file: the terrain section, 256 materials and the world section, one after the other.
//
// Loading fills a Map of its own and touches nothing else, so the caller decides what to take over. A game plays on
// whatever could be read:
//
//     Map map = LoadMap(kGameMapPath, kMeshFolder, MapUse::kPlay);
//     if (!map.error.empty()) fprintf(stderr, "%s\n", map.error.c_str());
//     mat = map.materials;
//     HoldMap(std::move(map));  // Now `terrain` and `world` point into it.
//     ...
//     FreeHeldMap();
//
// while the editor, on an error, drops the Map and keeps the one it holds. Load the sprites first: the world finds its
// sprites and item prototypes among those already loaded.
//
// Every program holds the map that it plays on or edits in the same way: here, with the host globals `terrain` and
// `world` (engine/host/host.h) pointing into it. Nothing else deletes them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/map/material.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

/// Where the client and the server find their map and its meshes, from the working directory.
constexpr const char* kGameMapPath = "vyk/game_map.vyk";
constexpr const char* kMeshFolder = "./meshes";

enum class MapUse {
    kPlay,  ///< Each stored item becomes a live item.
    kEdit,  ///< Each becomes a template, which is saved again, with a live copy on top.
};

/// What was read of a map file. Reading stops at the first fault, and the sections before it are kept.
struct Map {
    struct Deleter {
        void operator()(Terrain* terrain) const { DeleteTerrain(terrain); }
        void operator()(World* world) const { DeleteWorld(world); }
    };

    std::unique_ptr<Terrain, Deleter> terrain;  ///< Null unless the whole section was read.
    MaterialTable materials{};                  ///< Zero where the file held no whole record.
    std::unique_ptr<World, Deleter> world;      ///< Null unless everything was read; its tree is built.

    /// One line for the user on what went wrong; empty when all three sections were read.
    std::string error;
    /// The meshes whose files are missing, damaged or outside the mesh folder. They spoil no more than their own looks:
    /// their instances stay, with whatever geometry could be read.
    std::vector<std::string> unread_meshes;
};

/// Takes over a terrain and a world that were made rather than read. Either may be null.
[[nodiscard]] Map MakeMap(Terrain* terrain, World* world);

/// Reads the map file at `path`, and each mesh that it names from `mesh_folder`. An error begins with the path.
[[nodiscard]] Map LoadMap(const std::string& path, const std::string& mesh_folder, MapUse use);
/// LoadMap from the content of a file.
[[nodiscard]] Map ParseMap(std::span<const uint8_t> bytes, const std::string& mesh_folder, MapUse use);

/// Makes `map` the one that the program plays on or edits: from now on `terrain` and `world` point at its terrain and
/// its world, either of which may be null. The map held before is deleted, so nothing may play on that one any more.
void HoldMap(Map map);
/// Deletes the map held, and leaves `terrain` and `world` null.
void FreeHeldMap();

/// Writes a map file. A file already at `path` is replaced only once the new one is complete.
/// Returns one line for the user on what went wrong; empty on success.
[[nodiscard]] std::string SaveMap(const std::string& path, const Terrain* terrain, const MaterialTable& materials,
                                  const World* world);
