#include "editor/tools/map_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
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

/// The process that wrote a new copy of `map` under the name `name`, if that is what the name is: ReplaceFile writes
/// it as "<map>.<pid>.part" beside the map.
std::optional<pid_t> WriterOfCopy(const std::string& name, const std::string& map) {
    constexpr std::string_view kSuffix = ".part";
    if (!name.starts_with(map + '.') || !name.ends_with(kSuffix)) return std::nullopt;
    const std::string digits = name.substr(map.size() + 1, name.size() - map.size() - 1 - kSuffix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0])) || error != std::errc() ||
        end != digits.data() + digits.size())
        return std::nullopt;
    return pid;
}

/// Removes the copies of this map that saves of ours left when they were killed before they could rename them. A
/// copy whose writer still runs, a file of someone else's, and anything that is not a plain file stay.
void RemoveCopiesOfKilledSaves(const std::filesystem::path& map) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(FolderOf(map), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path& copy = entry->path();
        const auto writer = WriterOfCopy(copy.filename().string(), map.filename().string());
        if (!writer || *writer == getpid() || kill(*writer, 0) == 0 || errno != ESRCH) continue;
        struct stat status;
        if (lstat(copy.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid())
            unlink(copy.c_str());
    }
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
    const std::filesystem::path map = SavedFile(path);
    RemoveCopiesOfKilledSaves(map);
    const std::string error = SaveMap(path, terrain, editor.mat, world);
    if (error.empty() || (errno != EACCES && errno != EPERM) || access(map.c_str(), W_OK) != 0) return error;

    // The map may be written, but a save writes its new copy beside it first, and the folder takes no new file.
    const int reason = errno;
    const std::string folder = FolderOf(map).string();
    if (access(folder.c_str(), W_OK | X_OK) == 0) return error;
    return folder + ": " + std::strerror(reason) + ": the folder takes no new file, which saving the map needs";
}
