// The editor's own picture of the map, drawn by OpenGL 4.5 and not by the game's cell renderer: the 3D view with the
// tools' overlays, and the previews of the active sprite and mesh.
//
//     render_context.Create();                             // Once, before any terrain is made.
//     DrawView(editor, input, StepView(editor, input));    // Every frame; previews come after it.
//     render_context.Delete();                             // Once the last terrain is gone.
//
// Everything here needs the editor window's GL context to be current.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/tools/view.h"
#include "platform/gl/shader.h"

struct TexPage;

/// A buffer of vertices, and the vertex array that feeds them to a program.
struct VertexStream {
    GLuint buffer = 0;
    GLuint vertex_array = 0;
};

/// One triangle, as the mesh program takes it.
struct DrawFace {
    std::array<float, 9> coords;     ///< x, y and z of each corner.
    std::array<uint8_t, 12> colors;  ///< Red, green, blue and alpha of each.
    uint32_t visual;                 ///< The low byte is 0 for a mesh's face, and otherwise a billboard's.
};
static_assert(sizeof(DrawFace) == 52);

struct TerrainProgram {
    GLuint program;
    GLint tm, lt, br, qd, pr, fz, br_matid;
    VertexStream stream;
    TexPage* bound_page;     ///< The page whose textures are bound, if any.
    TexPage* pending_pages;  ///< The first of the pages whose batch waits to be drawn.
};

struct MeshProgram {
    GLuint program;
    GLint inst_tm, tm, lt, lt_dif_clr, lt_amb_clr, ansi_wh, sprite_wh, ansi_depth_ofs;
    VertexStream stream;
    std::vector<DrawFace> faces;  ///< Those that wait to be drawn.
};

struct LineProgram {
    GLuint program;
    GLint tm, cl;
    VertexStream stream;
};

struct RenderContext {
    GLuint pal_tex;   ///< The colour that is shown for each of the 256 x 256 x 256.
    GLuint mat_tex;   ///< A copy of the material table, a material to a row.
    GLuint ansi_tex;  ///< The cells of the billboard or preview that is being drawn.
    GLuint ansi_program;
    UnitQuad quad;
    TerrainProgram ground;
    MeshProgram mesh;
    LineProgram line;

    // Of the frame that is being drawn
    std::array<float, 4> global_lt;  ///< The direction of the sun, and the ambience.
    Inst* hover;                     ///< The instance under the pointer.
    GroundPoint shift;               ///< How far from their places the instances at hand are shown.

    // What the last terrain pass took
    int patches;
    int draws;
    int changes;          ///< Of the page whose textures are bound.
    int64_t render_time;  ///< Microseconds.

    /// Also has the driver's messages printed, and mirrors every terrain made from now on in textures.
    void Create();
    void Delete();

    // The callbacks of QueryTerrain, QueryWorld and QueryMesh, whose cookie is the context
    static void RenderPatch(Patch* patch, int x, int y, int edges, void* cookie);
    static void RenderMesh(Mesh* mesh, const double tm[16], void* cookie);
    static void RenderFace(const float coords[9], const uint8_t colors[12], uint32_t visual, void* cookie);
    static void RenderSprite(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                             const int reps[4], void* cookie);
};

extern RenderContext render_context;

/// Fills the window. Takes over the editor's `changed_materials` first.
void DrawView(Editor& editor, const ViewInput& input, const ViewFrame& frame);

// The previews clear the scissor box and fill the viewport. They leave the program, the vertex array and the depth test
// for the caller to set anew.

/// `time` counts the frames of the animation, and is moved on by one.
void DrawSpritePreview(const Editor& editor, int& time);
/// `aspect` is the viewport's width divided by its height.
void DrawMeshPreview(const Editor& editor, double aspect);

/// From now on every colour is shown as the nearest of 256 x {red, green, blue}, or as itself if `palette` is null.
void Palettize(const uint8_t* palette);

/// Prints a message of the driver, unless it is a mere notification.
void glDebugCall(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length, const GLchar* message,
                 const void* user);
