// The packer's stages. Each turns one part of the sources into the files that the programs read.
#pragma once

#include <filesystem>

/// Both are absolute, so a stage may change the working directory.
struct Folders {
    std::filesystem::path sources;
    std::filesystem::path out;
};

/// sprites/*.txt into sprites/*.xp.
void PackSprites(const Folders& folders);
/// The system's fonts and fonts/glyphs.txt into the atlases and the editor's font.
void PackFonts(const Folders& folders);
/// palettes/*.txt into palettes/*.png.
void PackPalettes(const Folders& folders);
/// icons/app.txt into icons/app.png.
void PackIcon(const Folders& folders);
/// meshes/*.txt into meshes/*.yrx.
void PackMeshes(const Folders& folders);
/// maps/new.txt into maps/new.png.
void PackHeightImage(const Folders& folders);
/// maps/island.txt and maps/materials.txt into the game's map. It needs the packed sprites.
void PackIsland(const Folders& folders);
