/*
 * Turns the bytes of a map file into a Map and writes one back. LoadMap reads the file and hands
 * its bytes to ParseMap, which reads the sections in order, then the mesh files, and finally
 * rebuilds the world. Faults are reported as text in the Map, next to whatever was read before
 * them.
 */
#include "engine/map/map.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/bytes.h"
#include "base/file.h"

namespace {

/// A map may come from anybody, so its names must not reach files outside the mesh folder.
bool StaysInFolder(std::string_view name) { return ('/' + std::string(name) + '/').find("/../") == std::string::npos; }

void ReadMeshes(Map& map, const std::string& mesh_folder) {
    for (Mesh* mesh = GetFirstMesh(map.world.get()); mesh; mesh = GetNextMesh(mesh)) {
        const std::string name(GetMeshName(mesh));
        const std::string path = mesh_folder + '/' + name;
        // The name is checked first, so a rejected one never reaches UpdateMesh.
        if (!StaysInFolder(name) || !UpdateMesh(mesh, path.c_str())) map.unread_meshes.push_back(name);
    }
}

/// Returns what went wrong; empty if nothing did.
std::string_view ReadSections(ByteReader in, MapUse use, Map& map) {
    map.terrain.reset(LoadTerrain(in));
    if (!map.terrain) return "not a map file, or its terrain is damaged";

    // The sections share one reader, so each must be read in full before the next. A failure is
    // looked for once, after all the records.
    for (MyMaterial& material : map.materials) material = ReadLE<MyMaterial>(in);
    if (in.failed) return "the map ends within its materials";

    map.world.reset(LoadWorld(in, use == MapUse::kEdit));
    if (!map.world) return "the map's list of meshes, sprites and items is cut short or damaged";
    return {};
}

// Call this straight after the failure, before another library call can change `errno`.
std::string DescribeErrno(const std::string& path) { return path + ": " + std::strerror(errno); }

}  // namespace

// The Map now owns both and deletes them with itself. Unlike ParseMap, this does not rebuild the
// world.
Map MakeMap(Terrain* made_terrain, World* made_world) {
    Map map;
    map.terrain.reset(made_terrain);
    map.world.reset(made_world);
    return map;
}

Map ParseMap(std::span<const uint8_t> bytes, const std::string& mesh_folder, MapUse use) {
    Map map;
    map.error = ReadSections({bytes}, use, map);
    ReadMeshes(map, mesh_folder);
    RebuildWorld(map.world.get(), true);
    return map;
}

Map LoadMap(const std::string& path, const std::string& mesh_folder, MapUse use) {
    const auto bytes = ReadFile(path);
    if (!bytes) return {.error = DescribeErrno(path)};
    Map map = ParseMap(*bytes, mesh_folder, use);
    if (!map.error.empty()) map.error = path + ": " + map.error;
    return map;
}

std::string SaveMap(const std::string& path, const Terrain* terrain, const MaterialTable& materials,
                    const World* world) {
    // Checked before ReplaceFile, so a missing part leaves an existing file as it was.
    if (!terrain || !world) return path + ": there is no map to save";
    ByteWriter material_bytes;
    WriteLE(material_bytes, materials);
    const bool saved = ReplaceFile(path, [&](FILE* file) {
        // The order must match ReadSections, and the first failed write skips the rest.
        return SaveTerrain(terrain, file) && WriteToFile(file, material_bytes) && SaveWorld(world, file);
    });
    return saved ? std::string() : DescribeErrno(path);
}
