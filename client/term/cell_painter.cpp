/*
 * Turns an array of cells into a picture with GL. CanPaintCells has to hold before
 * CreateCellPainter runs, since the painter's texture and bindings use direct state access.
 * PaintCells then copies each frame's cells into the painter's one texture and draws a single quad
 * with that texture and the font atlas bound.
 */
#include "client/term/internal/cell_painter.h"

#include <string_view>
#include <utility>

#include "client/term/term.h"
#include "engine/game/game.h"
#include "platform/gl/texture.h"
#include "term_shaders.h"

namespace {

enum TextureUnit : int { kCellUnit, kAtlasUnit };

GLint GetInteger(GLenum name) {
    // Stays 0 when GL rejects the query, as a context before 3.0 does for the version and the
    // extension count. CanPaintCells then returns false without reaching glGetStringi.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

}  // namespace

bool CanPaintCells() {
    // Pairs compare the major version first, so 4.6 and 5.0 pass here, while 4.3 must list the
    // extension.
    if (std::pair(GetInteger(GL_MAJOR_VERSION), GetInteger(GL_MINOR_VERSION)) >= std::pair(4, 5)) return true;
    for (int i = 0; i < GetInteger(GL_NUM_EXTENSIONS); ++i) {
        const std::string_view extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i));
        if (extension == "GL_ARB_direct_state_access") return true;
    }
    return false;
}

CellPainter CreateCellPainter() {
    const GLuint cell_texture = RequireGLObject(CreateTexture2D(GL_RGBA8, kMaxColumns, kMaxRows), "glCreateTextures");
    const GLuint program = BuildProgram({{GL_VERTEX_SHADER, {kCellsVert}}, {GL_FRAGMENT_SHADER, {kCellsFrag}}});
    return {.cell_texture = cell_texture,
            .program = program,
            .quad = CreateUnitQuad(),
            .ansi_vp = glGetUniformLocation(program, "ansi_vp"),
            .ansi = glGetUniformLocation(program, "ansi"),
            .font = glGetUniformLocation(program, "font"),
            .ansi_wh = glGetUniformLocation(program, "ansi_wh")};
}

void DeleteCellPainter(const CellPainter& painter) {
    glDeleteTextures(1, &painter.cell_texture);
    DeleteUnitQuad(painter.quad);
    glDeleteProgram(painter.program);
}

void PaintCells(const CellPainter& painter, const AnsiCell* cells, int columns, int rows, GLuint atlas) {
    // The texture keeps its full size and only a corner of it is replaced: `ansi_vp` passes the
    // part in use, `ansi_wh` the whole.
    UploadTexels(painter.cell_texture, 0, 0, columns, rows, GL_RGBA, GL_UNSIGNED_BYTE, cells);

    glUseProgram(painter.program);
    glUniform2i(painter.ansi_vp, columns, rows);
    glUniform2i(painter.ansi_wh, kMaxColumns, kMaxRows);
    glUniform1i(painter.ansi, kCellUnit);
    glUniform1i(painter.font, kAtlasUnit);
    glBindTextureUnit(kCellUnit, painter.cell_texture);
    glBindTextureUnit(kAtlasUnit, atlas);

    DrawUnitQuad(painter.quad);

    glBindTextureUnit(kCellUnit, 0);
    glBindTextureUnit(kAtlasUnit, 0);
    glUseProgram(0);
}
