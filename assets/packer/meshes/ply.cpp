// Models as ASCII PLY files.
#include <cstdio>
#include <map>

#include "assets/packer/internal/files.h"
#include "assets/packer/internal/meshes/models.h"
#include "assets/packer/stages.h"
#include "base/bytes.h"

namespace {

/// The physics takes a face for solid when its vertices have an alpha of 128 or less.
constexpr int kSolidAlpha = 0;
constexpr int kPassableAlpha = 255;

// The returned line is also the key by which Ply merges vertices, so corners share one only if
// position, colour and solidity all print alike.
std::string VertexLine(const Facet::Corner& corner, bool solid) {
    constexpr double kStepsPerUnit = 1000;
    // Adding a half and flooring turns -0.0004 into 0, where std::round would give a negative zero
    // that prints as "-0" and splits equal vertices.
    const auto rounded = [](double value) { return std::floor(value * kStepsPerUnit + 0.5) / kStepsPerUnit; };
    char text[128];
    std::snprintf(text, sizeof(text), "%g %g %g %d %d %d %d\n", rounded(corner.pos.x), rounded(corner.pos.y),
                  rounded(corner.pos.z), corner.color[0], corner.color[1], corner.color[2],
                  solid ? kSolidAlpha : kPassableAlpha);
    return text;
}

std::string Ply(const Model& model) {
    std::map<std::string, size_t> indices;
    std::string vertices, faces;
    for (const Facet& facet : model) {
        // A double-sided triangle starts with "-3", a one-sided one with "3".
        faces.append(facet.double_sided ? "-" : "").append(std::to_string(facet.corners.size()));
        for (const Facet::Corner& corner : facet.corners) {
            // The size is read before the insertion, so new lines number 0, 1, 2; a repeated line
            // keeps its first number.
            const auto [entry, is_new] = indices.emplace(VertexLine(corner, facet.solid), indices.size());
            // The map sorts by text, so vertices are appended here, in the order of their numbers.
            if (is_new) vertices += entry->first;
            faces.append(" ").append(std::to_string(entry->second));
        }
        faces += '\n';
    }
    // The header comes last because its vertex count is known only after merging.
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(indices.size()) +
           "\nproperty float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
           "element face " +
           std::to_string(model.size()) + "\nproperty list uchar uint vertex_indices\nend_header\n" + vertices + faces;
}

}  // namespace

void PackMeshes(const Folders& folders) {
    // The text from Ply is a temporary that lives until WriteOutput returns.
    for (const auto& [name, model] : ReadModels(folders.sources / "meshes"))
        WriteOutput(folders.out / "meshes" / (name + kMeshExtension), AsBytes(Ply(model)));
}
