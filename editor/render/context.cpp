// Making and deleting the renderer's GL objects.
#include "client/term/term.h"
#include "editor/render/internal/passes.h"
#include "engine/terrain/mirror.h"
#include "platform/gl/texture.h"

// Shared by the whole renderer. Palettize takes its target texture and its quad from here, not
// from an argument.
RenderContext render_context;

namespace {

void DeleteProgram(GLuint program, const VertexStream& stream) {
    glDeleteProgram(program);
    glDeleteVertexArrays(1, &stream.vertex_array);
    glDeleteBuffers(1, &stream.buffer);
}

}  // namespace

// All attributes are read from one buffer, which is allocated here without contents. DrawVertices
// writes from its start and never enlarges it, so `capacity` is the most vertices that one draw
// may pass.
VertexStream CreateVertexStream(size_t capacity, size_t stride, std::initializer_list<VertexAttribute> attributes) {
    constexpr GLuint kBinding = 0;
    VertexStream stream;
    glCreateBuffers(1, &stream.buffer);
    glNamedBufferData(stream.buffer, capacity * stride, nullptr, GL_STREAM_DRAW);
    glCreateVertexArrays(1, &stream.vertex_array);
    glVertexArrayVertexBuffer(stream.vertex_array, kBinding, stream.buffer, 0, stride);

    GLuint index = 0;
    for (const auto& [components, type, offset] : attributes) {
        if (type == GL_INT || type == GL_UNSIGNED_INT)
            glVertexArrayAttribIFormat(stream.vertex_array, index, components, type, offset);
        else
            glVertexArrayAttribFormat(stream.vertex_array, index, components, type, type == GL_UNSIGNED_BYTE, offset);
        glVertexArrayAttribBinding(stream.vertex_array, index, kBinding);
        glEnableVertexArrayAttrib(stream.vertex_array, index++);
    }
    return stream;
}

void BeginProgram(const Editor& editor, GLuint program, const VertexStream& stream, GLuint cells) {
    glUseProgram(program);
    glBindVertexArray(stream.vertex_array);
    glBindTextureUnit(kCellUnit, cells);
    glBindTextureUnit(kFontUnit, font[editor.active_font].texture);
    glBindTextureUnit(kLookUpUnit, render_context.pal_tex);
}

void EndProgram() {
    // A null array unbinds the whole range of units in one call.
    glBindTextures(0, kTextureUnits, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
}

void RenderContext::Create() {
    // Installed first, so that messages about the calls below can already be reported.
    glDebugMessageCallback(glDebugCall, nullptr);
    InstallTerrainMirror();

    *this = {.pal_tex = CreateLookUpTexture(),
             .mat_tex = CreateTexture2D(GL_RGBA8UI, kMaterialTexels, kMaterialCount),
             .ansi_tex = CreateTexture2D(GL_RGBA8, kAnsiSide, kAnsiSide),
             .ansi_program = CreateAnsiProgram(),
             .quad = CreateUnitQuad(),
             .ground = CreateTerrainProgram(),
             .mesh = CreateMeshProgram(),
             .line = CreateLineProgram()};
    // Has to come last, as it draws the unit quad into the look-up texture. It finds both through
    // the global `render_context`, which must therefore be the object that is being created.
    Palettize(nullptr);
}

void RenderContext::Delete() {
    // Detached before anything is deleted, so that no later change to the terrain is passed on to
    // a renderer without its objects.
    SetTerrainMirror(nullptr);
    for (const GLuint texture : {pal_tex, mat_tex, ansi_tex}) glDeleteTextures(1, &texture);
    glDeleteProgram(ansi_program);
    DeleteUnitQuad(quad);
    DeleteProgram(ground.program, ground.stream);
    DeleteProgram(mesh.program, mesh.stream);
    DeleteProgram(line.program, line.stream);
    *this = {};
}
