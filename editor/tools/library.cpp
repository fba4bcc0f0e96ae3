/*
 * Loads assets from folders and ties placement settings to the engine's meshes and sprites. The
 * scans load files first and then walk the engine's whole list, so objects that came from
 * elsewhere get a cookie too, and existing cookies keep their settings. Cookies are allocated and
 * deleted here while the engine holds untyped pointers, so they must be freed while their objects
 * are still listed.
 */
#include "editor/tools/library.h"

#include <cstring>
#include <vector>

#include "editor/tools/folders.h"
#include "engine/sprite/sprite.h"
#include "engine/world/mesh.h"

namespace {

/// Calls `visit(path, name)` for each file.
void ForEachFile(const std::string& folder, const auto& visit) {
    // The joined path is a temporary, so `visit` must not keep the pointer after it returns.
    for (const DirItem& item : AllocDir(folder))
        if (item.kind == VYK_FILE) visit((folder + '/' + item.name).c_str(), item.name.c_str());
}

/// A sprite with several animations loops its second; any other swings to and fro between two rests.
SpriteCookie DefaultCookie(const Sprite& sprite) {
    if (sprite.anims >= 2) return {.anim = 1, .reps = {0, 4, 0, 0}};
    return {.anim = 0, .reps = {20, 2, 10, 4}};
}

/// The pixel in the middle of a swatch, along a side of `pixels`. A swatch of one pixel is its own middle.
size_t SwatchMiddle(int swatch, size_t pixels) {
    // With 256 pixels the half swatch is 8, so swatch 1 gives 8 + 16 = 24. With 17 pixels it is 1,
    // and swatch 15 gives 16, the last pixel.
    const size_t half_swatch = pixels > kPaletteSide ? (pixels + kPaletteSide) / (2 * kPaletteSide) : 0;
    return half_swatch + swatch * pixels / kPaletteSide;
}

}  // namespace

MeshCookie* CookieOf(const Mesh* mesh) { return static_cast<MeshCookie*>(GetMeshCookie(mesh)); }

SpriteCookie* CookieOf(const Sprite* sprite) { return static_cast<SpriteCookie*>(GetSpriteCookie(sprite)); }

void MeshScan(World* world, const std::string& folder) {
    ForEachFile(folder, [&](const char* path, const char* name) {
        if (!FindMesh(world, name)) LoadMesh(world, path, name);
    });
    for (Mesh* mesh = GetFirstMesh(world); mesh; mesh = GetNextMesh(mesh))
        if (!CookieOf(mesh)) SetMeshCookie(mesh, new MeshCookie);
}

void FreeMeshCookies(World* world) {
    for (Mesh* mesh = GetFirstMesh(world); mesh; mesh = GetNextMesh(mesh)) {
        delete CookieOf(mesh);
        // Without this a later scan would take the deleted cookie for a live one and not make a
        // new one.
        SetMeshCookie(mesh, nullptr);
    }
}

void SpriteScan(const std::string& folder) {
    ForEachFile(folder, [](const char* path, const char* name) { LoadSprite(path, name); });
    for (Sprite* sprite = GetFirstSprite(); sprite; sprite = GetNextSprite(sprite))
        if (!CookieOf(sprite)) SetSpriteCookie(sprite, new SpriteCookie(DefaultCookie(*sprite)));
}

void FreeSpriteCookies() {
    for (Sprite* sprite = GetFirstSprite(); sprite; sprite = GetNextSprite(sprite)) {
        delete CookieOf(sprite);
        SetSpriteCookie(sprite, nullptr);
    }
}

void MyPalette::Load(void* cookie, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                     const void* palette) {
    // On a little-endian machine the first three bytes of a converted pixel are red, green and
    // blue, so copying only these drops the alpha.
    constexpr int kChannels = 3;
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    Convert_UI32_AABBGGRR(rgba.data(), format, w, h, pixels, pal_size, palette);
    uint8_t* entry = static_cast<MyPalette*>(cookie)->rgb.data();
    for (int row = 0; row < kPaletteSide; ++row)
        for (int column = 0; column < kPaletteSide; ++column, entry += kChannels)
            std::memcpy(entry, &rgba[SwatchMiddle(row, h) * w + SwatchMiddle(column, w)], kChannels);
}

int PaletteScan(std::span<MyPalette> palettes, const std::string& folder) {
    int loaded = 0;
    ForEachFile(folder, [&](const char* path, const char*) {
        // The bound is tested first because it guards the index. An image that fails leaves the
        // count alone, so the next file takes the same slot.
        if (loaded < std::ssize(palettes) && vykLoadImage(path, &palettes[loaded], MyPalette::Load)) ++loaded;
    });
    return loaded;
}
