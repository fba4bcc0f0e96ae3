/*
 * Keeps a world's meshes on a doubly linked list and answers questions about them. CreateMesh
 * links and counts an empty mesh; loading builds on that, with Mesh::Update reading the file and
 * passing its bytes to ParseMesh. DeleteMesh reverses the linking and counting once the instances
 * are gone. The free functions test for null before they reach the member functions, which rely on
 * a valid object.
 */
#include "engine/world/mesh.h"

#include <algorithm>

#include "base/file.h"
#include "base/list.h"
#include "engine/world/internal/structures.h"

namespace {

// Corner `i` takes three floats and four bytes, so corner 1 fills coords[3] to [5] and colors[4]
// to [7]. A line has two corners, and the room for the third stays zero.
template <typename FaceOrLine>
void ReportCorners(const Mesh& mesh, const FaceOrLine& shape, QueryMeshCB callback, void* cookie) {
    float coords[9] = {};
    uint8_t colors[12] = {};
    for (size_t i = 0; i < shape.v.size(); ++i) {
        const MeshVert& vert = mesh.verts[shape.v[i]];
        coords[3 * i] = vert.x;
        coords[3 * i + 1] = vert.y;
        coords[3 * i + 2] = vert.z;
        colors[4 * i] = vert.r;
        colors[4 * i + 1] = vert.g;
        colors[4 * i + 2] = vert.b;
        colors[4 * i + 3] = vert.a;
    }
    callback(coords, colors, shape.visual, cookie);
}

}  // namespace

bool Mesh::Update(const char* path) {
    const auto ply = ReadFile(path);
    // If the file cannot be read, ParseMesh is not called and the mesh keeps what it had.
    return ply && ParseMesh(this, *ply);
}

Mesh* World::LoadMesh(const char* path, const char* name) {
    Mesh* mesh = CreateMesh(this, name ? name : path);
    if (mesh->Update(path)) return mesh;
    // By now the mesh is linked, counted and perhaps partly filled, so a bare delete would leave
    // the list pointing at freed memory.
    DeleteMesh(mesh);
    return nullptr;
}

Mesh* CreateMesh(World* world, std::string_view name) {
    if (!world) return nullptr;
    auto* mesh = new Mesh{.owner = world, .name = std::string(name)};
    LinkLast(world->head_mesh, world->tail_mesh, mesh);
    ++world->meshes;
    return mesh;
}

Mesh* LoadMesh(World* world, const char* path, const char* name) {
    return world ? world->LoadMesh(path, name) : nullptr;
}

bool UpdateMesh(Mesh* mesh, const char* path) { return mesh && mesh->Update(path); }

void DeleteMesh(Mesh* mesh) {
    if (!mesh) return;
    // Instances go first, since freeing one edits the share list inside the mesh. Each DelInst
    // takes the head off that list, which is what ends the loop.
    World* world = mesh->owner;
    while (mesh->share_list) world->DelInst(mesh->share_list);
    Unlink(world->head_mesh, world->tail_mesh, mesh);
    --world->meshes;
    delete mesh;
}

Mesh* GetFirstMesh(const World* world) { return world ? world->head_mesh : nullptr; }
Mesh* GetLastMesh(const World* world) { return world ? world->tail_mesh : nullptr; }
Mesh* GetNextMesh(const Mesh* mesh) { return mesh ? mesh->next : nullptr; }
Mesh* GetPrevMesh(const Mesh* mesh) { return mesh ? mesh->prev : nullptr; }

Mesh* FindMesh(const World* world, std::string_view name) {
    Mesh* mesh = GetFirstMesh(world);
    while (mesh && mesh->name != name) mesh = mesh->next;
    return mesh;
}

World* GetMeshWorld(const Mesh* mesh) { return mesh ? mesh->owner : nullptr; }

std::string_view GetMeshName(const Mesh* mesh) { return mesh ? mesh->name : std::string_view(); }

int GetMeshName(const Mesh* mesh, char* buf, int size) {
    const std::string_view name = GetMeshName(mesh);
    // copy() returns how many characters it wrote, which is where the terminator belongs. "house"
    // with a size of 4 gives "hou" and returns 6, so a result above `size` means the name was cut.
    if (buf && size > 0) buf[name.copy(buf, size - 1)] = '\0';
    return mesh ? static_cast<int>(name.size()) + 1 : 0;
}

void GetMeshBBox(const Mesh* mesh, float bbox[6]) {
    if (mesh && bbox) std::copy(mesh->bbox.begin(), mesh->bbox.end(), bbox);
}

int GetMeshFaces(const Mesh* mesh) { return mesh ? static_cast<int>(mesh->faces.size()) : 0; }

MeshGeometry GetMeshGeometry(const Mesh* mesh) {
    return mesh ? MeshGeometry{mesh->verts, mesh->faces, mesh->lines, mesh->bbox} : MeshGeometry{};
}

void QueryMesh(const Mesh* mesh, QueryMeshCB callback, void* cookie) {
    if (!mesh || !callback) return;
    for (const MeshFace& face : mesh->faces) ReportCorners(*mesh, face, callback, cookie);
    for (const MeshLine& line : mesh->lines) ReportCorners(*mesh, line, callback, cookie);
}

void* GetMeshCookie(const Mesh* mesh) { return mesh ? mesh->cookie : nullptr; }

void SetMeshCookie(Mesh* mesh, void* cookie) {
    if (mesh) mesh->cookie = cookie;
}
