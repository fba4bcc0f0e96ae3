// Meshes as their recipes in meshes/*.txt describe them. assets/README.md lists the statements.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "assets/packer/internal/statement.h"
#include "base/vec3.h"

/// A triangle or a line. World units, with z up and the ground at 0.
struct Facet {
    struct Corner {
        Vec3 pos;
        Rgb color;
    };

    std::vector<Corner> corners;  ///< Two, or three that run counter-clockwise.
    bool double_sided = false;
    bool solid = false;
};

using Model = std::vector<Facet>;
/// By name, without the extension.
using Models = Named<Model>;

constexpr const char* kMeshExtension = ".yrx";

Models ReadModels(const std::filesystem::path& folder);
