// The terrain on the GPU: each patch has a tile in a texture heap, and is drawn as one point in its page's batch.
#include <cmath>
#include <cstddef>

#include "client/term/term.h"
#include "editor/render/internal/passes.h"
#include "editor_render_shaders.h"
#include "engine/terrain/mirror.h"
#include "platform/texheap/texheap.h"

namespace {

constexpr int kPageSide = 128;   ///< Tiles.
constexpr int kBatchSize = 128;  ///< Patches to a draw call.

enum HeapTexture : int { kHeightTexture, kVisualTexture, kHeapTextures };

// The vertex stream reads x, y, u and v as one attribute of four integers starting at x, so these
// must stay adjacent and in this order.
struct PatchItem {
    int32_t x, y;  ///< The low corner in world units.
    int32_t u, v;  ///< The tile's column and row.
    uint32_t diag;
};

/// The user area of a page. The page is in the list of pending pages while `count` is not 0.
struct PatchBatch {
    // The links count for something just while the page is pending; AddPendingPage sets both anew.
    TexPage* prev;
    TexPage* next;
    int32_t count;
    std::array<PatchItem, kBatchSize> items;
};

// The page's user area has room for this because CreateHeap asks for sizeof(PatchBatch).
// RenderPatch relies on finding a count of 0 in a page that has no batch yet.
PatchBatch& BatchOf(const TexPage* page) { return *static_cast<PatchBatch*>(page->user); }

// The textures hold integers, and OpenGL refuses an upload to them in a format that is not an
// integer one too.
TexData TileOf(const uint16_t* map) { return {GL_RED_INTEGER, GL_UNSIGNED_SHORT, map}; }

TexHeap* CreateHeap() {
    // The order is that of HeapTexture, and CreateTile must hand over its maps in the same order.
    // A page has 128 x 128 = 16384 tiles, far more than one batch takes, so a page may be drawn
    // several times in a frame.
    constexpr TexDesc kTiles[] = {{kHeightSamples, kHeightSamples, GL_R16UI}, {VISUAL_CELLS, VISUAL_CELLS, GL_R16UI}};
    auto* heap = new TexHeap;
    heap->Create(kPageSide, kPageSide, kHeapTextures, kTiles, sizeof(PatchBatch));
    return heap;
}

void DeleteHeap(TexHeap* heap) {
    heap->Destroy();
    delete heap;
}

TexAlloc* CreateTile(TexHeap* heap, const uint16_t* height_map, const uint16_t* visual_map) {
    const TexData data[] = {TileOf(height_map), TileOf(visual_map)};
    return heap->Alloc(data);
}

// The texture is a template argument so that each instance has the plain signature that the
// mirror's table wants. A change of heights thus uploads no visual cells, and the other way round.
template <HeapTexture Texture>
void UpdateTile(TexAlloc* tile, const uint16_t* map) {
    const TexData data = TileOf(map);
    tile->Update(Texture, 1, &data);
}

// Puts the page at the head of the list in constant time. The page must not be in the list
// already, or its neighbours would lose their links.
void AddPendingPage(TerrainProgram& ground, TexPage* page) {
    BatchOf(page).prev = nullptr;
    BatchOf(page).next = ground.pending_pages;
    if (ground.pending_pages) BatchOf(ground.pending_pages).prev = page;
    ground.pending_pages = page;
}

void DrawBatch(RenderContext& context, TexPage* page) {
    TerrainProgram& ground = context.ground;
    // Batches of the same page that follow one another bind its textures once.
    if (page != ground.bound_page) {
        glBindTextureUnit(kHeightUnit, page->tex[kHeightTexture]);
        glBindTextureUnit(kVisualUnit, page->tex[kVisualTexture]);
        ground.bound_page = page;
        ++context.changes;
    }
    PatchBatch& batch = BatchOf(page);
    DrawVertices<PatchItem>(ground.stream, GL_POINTS, std::span(batch.items).first(batch.count));
    ++context.draws;

    // A count of 0 takes the page out of the pending state, so the next patch on it enters the
    // list again. The unlinking below works anywhere in the list, since RenderPatch draws a page
    // as soon as it is full, wherever it stands.
    batch.count = 0;
    (batch.prev ? BatchOf(batch.prev).next : ground.pending_pages) = batch.next;
    if (batch.next) BatchOf(batch.next).prev = batch.prev;
}

/// Atlas pixels to a screen pixel, such that the diagonal of a glyph is that of a square of one world unit.
float GlyphScale(const Editor& editor) {
    const MyFont& atlas = font[editor.active_font];
    // A glyph of 12 x 16 atlas pixels has a diagonal of 20. At a font size of 10 screen pixels to
    // a world unit, the unit square's diagonal is about 14.14, and the scale is about 1.41.
    return std::hypot(atlas.width, atlas.height) /
           (std::hypot(kAtlasGlyphsPerSide, kAtlasGlyphsPerSide) * editor.font_size);
}

// The glUniform calls write to the program in use, so BeginProgram has to come first.
void SetUniforms(const RenderContext& context, const Editor& editor, const ViewFrame& frame) {
    const TerrainProgram& ground = context.ground;
    glUniformMatrix4fv(ground.tm, 1, GL_FALSE, ToGL(frame.tm).data());
    glUniform4fv(ground.lt, 1, context.global_lt.data());
    glUniform4f(ground.br, frame.br.x, frame.br.y, frame.br.radius, frame.br.mode);
    glUniform3f(ground.qd, frame.qd.x, frame.qd.y, frame.qd.kind);
    glUniform3f(ground.pr, frame.pr.height, frame.pr.strength, frame.pr.limit);
    glUniform1f(ground.fz, GlyphScale(editor));
    glUniform1ui(ground.br_matid, editor.active_material);
}

}  // namespace

void InstallTerrainMirror() {
    // Static, because the terrain is given the table's address and goes on using it after this
    // function has returned.
    static constexpr TerrainMirror kMirror = {.create_heap = CreateHeap,
                                              .delete_heap = DeleteHeap,
                                              .create_tile = CreateTile,
                                              .delete_tile = [](TexAlloc* tile) { tile->Free(); },
                                              .update_height_map = UpdateTile<kHeightTexture>,
                                              .update_visual_map = UpdateTile<kVisualTexture>};
    SetTerrainMirror(&kMirror);
}

TerrainProgram CreateTerrainProgram() {
    const GLuint program = BuildProgram({{GL_VERTEX_SHADER, {kCommonGlsl, kTerrainVert}},
                                         {GL_GEOMETRY_SHADER, {kCommonGlsl, kTerrainGeom}},
                                         {GL_FRAGMENT_SHADER, {kCommonGlsl, kTerrainFrag}}});
    // The two page pointers are left out and so start as null. A uniform that the linker has
    // dropped gets location -1, which glUniform ignores.
    return {.program = program,
            .tm = glGetUniformLocation(program, "tm"),
            .lt = glGetUniformLocation(program, "lt"),
            .br = glGetUniformLocation(program, "br"),
            .qd = glGetUniformLocation(program, "qd"),
            .pr = glGetUniformLocation(program, "pr"),
            .fz = glGetUniformLocation(program, "fz"),
            .br_matid = glGetUniformLocation(program, "br_matid"),
            .stream = CreateVertexStream(
                kBatchSize, sizeof(PatchItem),
                {{4, GL_INT, offsetof(PatchItem, x)}, {1, GL_UNSIGNED_INT, offsetof(PatchItem, diag)}})};
}

void RenderContext::RenderPatch(Patch* patch, int x, int y, int, void* cookie) {
    auto& context = *static_cast<RenderContext*>(cookie);
    ++context.patches;
    // A patch without a tile still counts as visited, but there is nothing to draw it from.
    const TexAlloc* tile = GetTerrainTexAlloc(patch);
    if (!tile) return;

    PatchBatch& batch = BatchOf(tile->page);
    // The page must be listed before the count goes up, as a count of 0 is what tells that it is
    // not listed.
    if (batch.count == 0) AddPendingPage(context.ground, tile->page);
    batch.items[batch.count++] = {x, y, tile->x, tile->y, GetTerrainDiag(patch)};
    // Drawing at the moment the batch fills keeps the next item from being written past its end.
    if (batch.count == kBatchSize) DrawBatch(context, tile->page);
}

void DrawTerrain(RenderContext& context, const Editor& editor, const ViewFrame& frame) {
    const uint64_t start = vykGetTime();
    context.patches = context.draws = context.changes = 0;
    BeginProgram(editor, context.ground.program, context.ground.stream, context.mat_tex);
    SetUniforms(context, editor, frame);

    QueryTerrain(terrain, kViewPlanes, frame.planes, kAllSides, RenderContext::RenderPatch, &context);
    // The merged terrain goes into the same batches before they are flushed, so a page with tiles
    // of both is not drawn twice for that. The loop below ends because DrawBatch unlinks the page
    // it draws.
    QueryMergeTerrain(editor.merge, kViewPlanes, frame.planes, RenderContext::RenderPatch, &context);
    while (context.ground.pending_pages) DrawBatch(context, context.ground.pending_pages);

    // Later passes may bind other textures to these units, so the next frame must not take this
    // page as still bound.
    context.ground.bound_page = nullptr;
    EndProgram();
    context.render_time = vykGetTime() - start;
}
