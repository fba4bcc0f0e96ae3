// What the renderer's files share: each program with its passes, and the GL helpers that they all need.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>

#include "editor/render/render.h"
#include "engine/sprite/sprite.h"

/// Where the shaders of the view expect their textures.
enum TextureUnit : GLuint {
    kHeightUnit,
    kVisualUnit,
    kCellUnit,  ///< The materials for the terrain, and a billboard's cells for the mesh program.
    kFontUnit,
    kLookUpUnit,
    kTextureUnits,
};

/// Cells along the side of `ansi_tex`. A larger frame is cut.
constexpr int kAnsiSide = 64;
/// The width of `mat_tex`, at four bytes to a texel.
constexpr int kMaterialTexels = sizeof(MyMaterial) / 4;

using GLMatrix = std::array<float, 16>;

inline GLMatrix ToGL(std::span<const double, 16> tm) {
    GLMatrix narrow;
    std::copy(tm.begin(), tm.end(), narrow.begin());
    return narrow;
}

// context.cpp

struct VertexAttribute {
    int components;
    GLenum type;  ///< Bytes reach the shader as fractions of 255, and other integers as they are.
    size_t offset;
};

/// The attributes are numbered in the order given.
VertexStream CreateVertexStream(size_t capacity, size_t stride, std::initializer_list<VertexAttribute> attributes);

template <typename Vertex>
void DrawVertices(const VertexStream& stream, GLenum mode, std::span<const Vertex> vertices) {
    glNamedBufferSubData(stream.buffer, 0, vertices.size_bytes(), vertices.data());
    glDrawArrays(mode, 0, vertices.size());
}

/// Makes the program current, with `cells` and the active font and the colour look-up on their units.
void BeginProgram(const Editor& editor, GLuint program, const VertexStream& stream, GLuint cells);
/// Leaves no program, vertex array or texture bound.
void EndProgram();

// palettize.cpp

GLuint CreateLookUpTexture();

// terrain.cpp

TerrainProgram CreateTerrainProgram();
void InstallTerrainMirror();
/// The edited terrain, and that of a merge's preview.
void DrawTerrain(RenderContext& context, const Editor& editor, const ViewFrame& frame);

// instances.cpp

/// A lit face shows its own colour times `diffuse`, plus `ambient`.
struct MeshColors {
    std::array<float, 4> diffuse, ambient;
};
constexpr MeshColors kOwnColors = {{1, 1, 1, 1}, {0, 0, 0, 0}};

MeshProgram CreateMeshProgram();
/// Between these two go RenderMesh, RenderSprite and DrawBillboard.
void BeginMeshes(RenderContext& context, const Editor& editor, const Matrix& tm, const MeshColors& colors);
void EndMeshes(RenderContext& context);
void DrawBillboard(RenderContext& context, const Sprite* sprite, const float pos[3], float yaw, int anim, int frame);

// patch_ghost.cpp

LineProgram CreateLineProgram();
/// The border that a patch added at `place` would have, and the probe's level across it. Nothing where one is already.
void DrawPatchGhost(const LineProgram& line, const Matrix& tm, PatchPlace place);

// previews.cpp

GLuint CreateAnsiProgram();
