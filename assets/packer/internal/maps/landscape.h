// A landscape as its recipe in maps/ describes it: heights, kinds of ground, and what stands on them.
//
// A recipe is worked through as a painter would: it marks out an area, shapes, paints and plants it, and goes on to
// the next. assets/README.md lists the statements.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/packer/internal/maps/area.h"
#include "assets/packer/internal/maps/materials.h"
#include "assets/packer/internal/meshes/models.h"

/// A mesh, a sprite or an item in its place.
struct Placement {
    enum class Kind { kMesh, kSprite, kItem };

    std::string place;  ///< Of the statement that asked for it.
    Kind kind = Kind::kMesh;
    std::string name;              ///< Of the model, the sprite's file or the item's prototype.
    Vec3 pos;                      ///< Its z is 0.
    std::optional<double> height;  ///< In height units; without one it stands on the ground.
    double turn = 0;               ///< In degrees.
    double size = 1;
};

struct Landscape {
    struct Cell {
        uint8_t material = 0;
        bool raised = false;
        bool taken = false;  ///< Nothing more is scattered here.
    };

    int patches = 0;  ///< Along a side. The world's origin is in the middle.
    Grid sample_grid;
    Grid cell_grid;               ///< The cells' centres.
    std::vector<double> heights;  ///< In height units, for each point of `sample_grid`.
    std::vector<Cell> cells;
    std::vector<Placement> placements;

    double HeightAt(const Vec3& point) const;
    /// In height units from one sample to the next.
    double SlopeAt(const Vec3& point) const;
};

Landscape ReadLandscape(const std::filesystem::path& path, const Materials& materials, const Models& models);
