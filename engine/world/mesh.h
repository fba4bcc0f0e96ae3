// Meshes: named pieces of static, coloured geometry that a world owns and its instances place.
//
// A mesh is made empty and filled once from an ASCII PLY file. The reader takes a small part of that format: vertices
// with x, y, z and optionally red, green, blue, alpha, and faces of two (a line), three or four vertices, where a
// count written negative makes the face visible from both sides. A file that ends early gives what it held so far.
//
// A null mesh or world is accepted everywhere, and gives null, zero or nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

struct Mesh;
struct World;

/// Bits of the `visual` word of a face or line.
constexpr uint32_t kVisualLine = 1u << 31;
constexpr uint32_t kVisualDoubleSided = 1u << 30;

struct MeshVert {
    float x, y, z, w;  ///< All finite; `w` is 1.
    uint8_t r, g, b, a;
};

struct MeshFace {
    std::array<uint32_t, 3> v;  ///< Vertex indices, counter-clockwise seen from the front.
    uint32_t visual;            ///< kVisualDoubleSided or 0.
};

struct MeshLine {
    std::array<uint32_t, 2> v;  ///< Vertex indices.
    uint32_t visual;            ///< kVisualLine.
};

/// A mesh as flat arrays in file order, for those who handle each vertex once. Every index is within `verts`.
struct MeshGeometry {
    std::span<const MeshVert> verts;
    std::span<const MeshFace> faces;
    std::span<const MeshLine> lines;
    std::array<float, 6> bbox;  ///< xmin, xmax, ymin, ymax, zmin, zmax of the vertices; zero without any.
};

// Making and deleting

/// Appends a mesh without geometry to the world's meshes.
Mesh* CreateMesh(World* world, std::string_view name);
/// Appends a mesh read from `path`, named `name` or else `path`. Null, and no mesh, when the file is missing or wrong.
Mesh* LoadMesh(World* world, const char* path, const char* name);
/// Fills a mesh from a file. After a failure it holds what came before the fault. The boxes of its instances follow at
/// the next RebuildWorld with `refit`.
bool UpdateMesh(Mesh* mesh, const char* path);
/// UpdateMesh from the content of a file.
bool ParseMesh(Mesh* mesh, std::span<const uint8_t> ply);
/// Deletes the mesh with all its instances.
void DeleteMesh(Mesh* mesh);

// The meshes of a world, in order of creation

Mesh* GetFirstMesh(const World* world);
Mesh* GetLastMesh(const World* world);
Mesh* GetNextMesh(const Mesh* mesh);
Mesh* GetPrevMesh(const Mesh* mesh);
/// The first mesh of that name, or null.
Mesh* FindMesh(const World* world, std::string_view name);

// Reading a mesh

World* GetMeshWorld(const Mesh* mesh);
/// Copies as much of the name as fits into `buf`, always terminated, and returns the size that all of it needs.
int GetMeshName(const Mesh* mesh, char* buf, int size);
/// The name; it lasts as long as the mesh.
std::string_view GetMeshName(const Mesh* mesh);
void GetMeshBBox(const Mesh* mesh, float bbox[6]);
/// The number of triangles.
int GetMeshFaces(const Mesh* mesh);
/// The view lasts until the mesh is updated or deleted.
MeshGeometry GetMeshGeometry(const Mesh* mesh);

/// Receives x, y, z and r, g, b, a of three vertices; of a line (kVisualLine) only the first two count.
using QueryMeshCB = void (*)(const float coords[9], const uint8_t colors[12], uint32_t visual, void* cookie);
/// Reports every triangle and then every line, in file order.
void QueryMesh(const Mesh* mesh, QueryMeshCB callback, void* cookie);

/// A pointer for the caller's own use: null at first, and never freed by the mesh.
void* GetMeshCookie(const Mesh* mesh);
void SetMeshCookie(Mesh* mesh, void* cookie);
