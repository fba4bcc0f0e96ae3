// The kinds of ground in maps/materials.txt, and the material table that is made from them.
//
// A kind takes one entry of the table for each of its glyphs, so that a meadow is no regular pattern. The upper half
// of the table repeats the lower half in shadow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "assets/packer/internal/statement.h"
#include "engine/map/material.h"

/// Added to a material's index where a shadow falls on it.
constexpr int kInShadow = kMaterialCount / 2;
/// The shade in which the game's light shows level ground.
constexpr int kLevelShade = 9;

struct GroundKind {
    int first;    ///< Its first entry in the table.
    int count;    ///< At least 1.
    bool raised;  ///< Stands knee high, like a crop.

    bool Has(int material) const { return material >= first && material < first + count; }
};

struct Materials {
    MaterialTable table{};
    Named<GroundKind> kinds;
};

Materials ReadMaterials(const std::filesystem::path& path);
