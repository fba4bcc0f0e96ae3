#include "editor/tools/map_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/text.h"
#include "base/units.h"
#include "editor/tools/editor.h"
#include "platform/image/image.h"

namespace {

/// A vykLoadImage callback that builds the terrain at `cookie`. Neighbouring patches share a row of pixels.
void AddPatchesFromImage(void* cookie, VYK_ImageFormat format, int w, int h, const void* pixels, int, const void*) {
    if (format != VYK_RGB8 && format != VYK_LUMINANCE8) return;
    const size_t channels = format == VYK_RGB8 ? 3 : 1;
    const auto last_channel = [&](size_t x, size_t y) {
        return static_cast<const uint8_t*>(pixels)[(y * w + x + 1) * channels - 1];
    };
    for (int y = 0; y < (h - 1) / HEIGHT_CELLS; ++y) {
        for (int x = 0; x < (w - 1) / HEIGHT_CELLS; ++x) {
            Patch* patch = AddTerrainPatch(static_cast<Terrain*>(cookie), x, y, 0);
            uint16_t* sample = GetTerrainHeightMap(patch);
            for (int row = 0; row < kHeightSamples; ++row)
                for (int column = 0; column < kHeightSamples; ++column)
                    *sample++ = last_channel(x * HEIGHT_CELLS + column, y * HEIGHT_CELLS + row) * kHeightPerGrey;
            UpdateTerrainHeightMap(patch);
        }
    }
}

/// The file that a save really replaces: links are followed.
std::filesystem::path SavedFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? std::filesystem::path(path) : target;
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

}  // namespace

void ReplaceMap(Editor& editor, Map map) {
    if (editor.close_games) editor.close_games();
    DeleteMap(editor);
    HoldMap(std::move(map));
    MeshScan(world, GetMeshFolder(editor));
    editor.active_mesh = GetFirstMesh(world);
}

void DeleteMap(Editor& editor) {
    PurgeHistory(editor);
    FreeMeshCookies(world);
    FreeHeldMap();
    editor.active_mesh = nullptr;
}

void New(Editor& editor) {
    ReplaceMap(editor, MakeMap(CreateTerrain(), CreateWorld()));
    vykLoadImage(kHeightImagePath, terrain, AddPatchesFromImage);
}

std::string Load(Editor& editor, const std::string& path) {
    Map map = LoadMap(path, GetMeshFolder(editor), MapUse::kEdit);
    if (!map.error.empty()) return map.error;
    for (const std::string& name : map.unread_meshes)
        std::fprintf(stderr, "cannot read the mesh %s\n", Printable(name).c_str());

    editor.mat = map.materials;
    ReplaceMap(editor, std::move(map));
    editor.changed_materials.set();
    return {};
}

std::string Save(const Editor& editor, const std::string& path) {
    const std::string error = SaveMap(path, terrain, editor.mat, world);
    const int reason = errno;
    if (error.empty() || (reason != EACCES && reason != EPERM && reason != ENAMETOOLONG)) return error;

    // The map's own name and permissions may allow the save and the folder still refuse it, as the save writes its
    // new copy beside the map, under a longer name, and renames it over the map.
    const std::filesystem::path map = SavedFile(path);
    const std::string folder = FolderOf(map).string();
    if (reason == ENAMETOOLONG) {
        const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
        const bool fits = longest > 0 && map.filename().string().size() <= static_cast<size_t>(longest);
        return fits ? error + ": the copy that a save writes beside the map has a longer name" : error;
    }
    struct stat folder_status, map_status;
    if (access(map.c_str(), W_OK) != 0 || stat(folder.c_str(), &folder_status) != 0) return error;
    const std::string refused = folder + ": " + std::strerror(reason) + ": ";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return refused + "the folder takes no new file, which saving the map needs";
    // A folder with the sticky bit, as /tmp, lets only its owner and a file's own replace the file.
    const uid_t user = geteuid();
    if ((folder_status.st_mode & S_ISVTX) && folder_status.st_uid != user && stat(map.c_str(), &map_status) == 0 &&
        map_status.st_uid != user)
        return refused + "only the map's owner may replace it in this folder";
    return error;
}
