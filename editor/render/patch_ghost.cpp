// The outline of a patch that is about to be added.
#include "editor/render/internal/passes.h"
#include "editor_render_shaders.h"

namespace {

struct LineVertex {
    int32_t x, y;  ///< Height cells.
    int32_t z;     ///< Height units.
};

using Border = std::array<LineVertex, kBorderRingSize>;

/// `ring` runs counter-clockwise from the low corner.
Border BorderOf(PatchPlace place, const uint16_t ring[kBorderRingSize]) {
    // One step for each side in turn: along x, along y, and back again.
    constexpr int kSideSteps[][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    Border border;
    int x = place.x * HEIGHT_CELLS, y = place.y * HEIGHT_CELLS;
    for (int i = 0; i < kBorderRingSize; ++i) {
        border[i] = {x, y, ring[i]};
        // The quotient is the side that the point lies on. If HEIGHT_CELLS were 4, points 0 to 3
        // would step along x and point 4 would be the next corner. The ring must hold no more than
        // four sides of points, or the index would run past the table.
        x += kSideSteps[i / HEIGHT_CELLS][0];
        y += kSideSteps[i / HEIGHT_CELLS][1];
    }
    return border;
}

void DrawOutline(const LineProgram& line, const Border& border) {
    glUniform4f(line.cl, 0, 0, 0, 1);
    glLineWidth(2);
    // A loop joins the last point to the first, so the ring does not repeat its corner.
    DrawVertices<LineVertex>(line.stream, GL_LINE_LOOP, border);
    glLineWidth(1);
}

// The border is taken by value, since its heights are overwritten with the probe's. Once level it
// is a flat square, which a fan from its corner covers completely.
void DrawProbeLevel(const LineProgram& line, Border border) {
    constexpr float kOpacity = 0.2f;
    for (LineVertex& vertex : border) vertex.z = probe_z;
    glUniform4f(line.cl, 0, 0, 0, kOpacity);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);  // The window stays opaque.
    DrawVertices<LineVertex>(line.stream, GL_TRIANGLE_FAN, border);
    glDisable(GL_BLEND);
}

}  // namespace

LineProgram CreateLineProgram() {
    const GLuint program =
        BuildProgram({{GL_VERTEX_SHADER, {kCommonGlsl, kLineVert}}, {GL_FRAGMENT_SHADER, {kCommonGlsl, kLineFrag}}});
    // There is room for exactly one ring. The outline and the probe's level each write all of it,
    // one after the other.
    return {.program = program,
            .tm = glGetUniformLocation(program, "tm"),
            .cl = glGetUniformLocation(program, "cl"),
            .stream = CreateVertexStream(kBorderRingSize, sizeof(LineVertex), {{3, GL_INT, 0}})};
}

void DrawPatchGhost(const LineProgram& line, const Matrix& tm, PatchPlace place) {
    uint16_t ring[kBorderRingSize];
    // A non-zero result means that there is nothing to outline; `ring` is read only after a zero.
    // Leaving here also comes before any GL state is changed.
    if (CalcTerrainGhost(terrain, place.x, place.y, probe_z, ring)) return;
    const Border border = BorderOf(place, ring);

    // BeginProgram is not used, as this program is given no cells, font or colour look-up.
    glUseProgram(line.program);
    glBindVertexArray(line.stream.vertex_array);
    glUniformMatrix4fv(line.tm, 1, GL_FALSE, ToGL(tm).data());
    DrawOutline(line, border);
    DrawProbeLevel(line, border);
    EndProgram();
}
