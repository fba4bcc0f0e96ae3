// The mesh program, which draws the faces of meshes and the billboards of sprites, items and their labels.
#include <cmath>
#include <cstddef>
#include <string>

#include "base/numeric.h"
#include "editor/render/internal/passes.h"
#include "editor_render_shaders.h"
#include "platform/gl/texture.h"

namespace {

// Both the length of a batch and the capacity of the vertex buffer. The two have to agree, since a
// batch is uploaded in one piece.
constexpr size_t kFaceBufferSize = 1024;
constexpr uint32_t kVisualBillboard = 1;

void FlushFaces(MeshProgram& mesh) {
    // A face travels as a single point that carries all three corners and colours, so the geometry
    // stage receives it whole.
    if (!mesh.faces.empty()) DrawVertices<DrawFace>(mesh.stream, GL_POINTS, mesh.faces);
    mesh.faces.clear();
}

/// Faces that wait belong to the instance before.
void BeginInstance(RenderContext& context, GLMatrix tm) {
    FlushFaces(context.mesh);
    // The matrix is a copy, so the caller's stays unshifted. Only x and y move with the context's
    // shift; the height is left as it is.
    tm[kTranslationElement] += context.shift.x;
    tm[kTranslationElement + 1] += context.shift.y;
    glUniformMatrix4fv(context.mesh.inst_tm, 1, GL_FALSE, tm.data());
}

/// The two faces of an upright rectangle that looks at the camera. Red and green run from 0 to 1 across and up it.
void AddBillboardFaces(MeshProgram& mesh, const Sprite::Frame& frame, const float pos[3]) {
    const float yaw = rot_yaw * kRadiansPerDegree;
    const float half_width = frame.width * kSpriteCellWidth / 2;
    // The width runs along (cos yaw, sin yaw): at a yaw of 0 the rectangle spans x, and at 90
    // degrees it spans y. `pos` lies halfway along it.
    const float dx = std::cos(yaw) * half_width, dy = std::sin(yaw) * half_width;
    const float left_x = pos[0] - dx, left_y = pos[1] - dy, right_x = pos[0] + dx, right_y = pos[1] + dy;
    // `ref` counts half cells, hence the division. A story label, with a ref[1] of 3 and one row,
    // reaches from one and a half cells below `pos` to half a cell below it.
    const float bottom = pos[2] - frame.ref[1] * kSpriteCellHeight / 2, top = bottom + frame.height * kSpriteCellHeight;

    // The two triangles share the diagonal from bottom left to top right and go round the same
    // way, so both have the same side in front.
    mesh.faces.push_back({{left_x, left_y, bottom, right_x, right_y, bottom, right_x, right_y, top},
                          {0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0},
                          kVisualBillboard});
    mesh.faces.push_back({{right_x, right_y, top, left_x, left_y, top, left_x, left_y, bottom},
                          {255, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0},
                          kVisualBillboard});
}

/// It is drawn at once, since the texture holds one frame at a time.
void DrawFrame(RenderContext& context, const Sprite::Frame& frame, const float pos[3]) {
    MeshProgram& mesh = context.mesh;
    // This comes before the uniforms and the texture change, because it flushes the faces that
    // still wait and must be drawn with the old ones. The corners are in world coordinates
    // already, so the identity leaves nothing but the context's shift to apply.
    BeginInstance(context, ToGL(kIdentity));
    glUniform2i(mesh.sprite_wh, frame.width, frame.height);
    glUniform2i(mesh.ansi_depth_ofs, RoundToInt(pos[2]), frame.ref[2]);

    // Tells GL how far apart the rows are in memory, which matters when the upload is cut: of a
    // frame 80 cells wide, the first 64 of each row are sent and the other 16 skipped.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.width);
    UploadTexels(context.ansi_tex, 0, 0, std::min(frame.width, kAnsiSide), std::min(frame.height, kAnsiSide), GL_RGBA,
                 GL_UNSIGNED_BYTE, frame.cells.data());
    // This setting belongs to the GL context and would skew later uploads from tightly packed
    // rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    AddBillboardFaces(mesh, frame, pos);
    FlushFaces(mesh);
}

/// A row of cells that hangs below its reference point, high enough in depth for the ground not to hide it.
Sprite::Frame StoryLabel(int story_id, bool inverted) {
    constexpr int kDrop = 3, kDepth = 4;  // Half cells.
    const std::string digits = std::to_string(story_id);
    const int width = digits.size();
    // The width in cells is also the middle in half cells: the label "42" is 2 cells wide, and its
    // reference point lies 2 half cells in.
    Sprite::Frame label = {.width = width, .height = 1, .ref = {width, kDrop, kDepth}};
    for (const uint8_t digit : digits)
        label.cells.push_back(inverted ? AnsiCell{kBlack, kWhite, digit, 0} : AnsiCell{kWhite, kBlack, digit, 0});
    return label;
}

}  // namespace

MeshProgram CreateMeshProgram() {
    const GLuint program = BuildProgram({{GL_VERTEX_SHADER, {kCommonGlsl, kMeshVert}},
                                         {GL_GEOMETRY_SHADER, {kCommonGlsl, kMeshGeom}},
                                         {GL_FRAGMENT_SHADER, {kCommonGlsl, kMeshFrag}}});
    const auto corner = [](int i) -> VertexAttribute {
        return {3, GL_FLOAT, offsetof(DrawFace, coords) + i * sizeof(float[3])};
    };
    const auto color = [](int i) -> VertexAttribute {
        return {4, GL_UNSIGNED_BYTE, offsetof(DrawFace, colors) + i * sizeof(uint8_t[4])};
    };
    const VertexAttribute visual = {1, GL_UNSIGNED_INT, offsetof(DrawFace, visual)};
    // The order of the attributes gives their locations, which the vertex shader has to match: 0
    // to 2 for the corners, 3 to 5 for the colours and 6 for the visual.
    return {.program = program,
            .inst_tm = glGetUniformLocation(program, "inst_tm"),
            .tm = glGetUniformLocation(program, "tm"),
            .lt = glGetUniformLocation(program, "lt"),
            .lt_dif_clr = glGetUniformLocation(program, "lt_dif_clr"),
            .lt_amb_clr = glGetUniformLocation(program, "lt_amb_clr"),
            .ansi_wh = glGetUniformLocation(program, "ansi_wh"),
            .sprite_wh = glGetUniformLocation(program, "sprite_wh"),
            .ansi_depth_ofs = glGetUniformLocation(program, "ansi_depth_ofs"),
            .stream = CreateVertexStream(kFaceBufferSize, sizeof(DrawFace),
                                         {corner(0), corner(1), corner(2), color(0), color(1), color(2), visual})};
}

// What is set here holds for all instances up to EndMeshes. The matrix of each instance is left to
// BeginInstance.
void BeginMeshes(RenderContext& context, const Editor& editor, const Matrix& tm, const MeshColors& colors) {
    const MeshProgram& mesh = context.mesh;
    BeginProgram(editor, mesh.program, mesh.stream, context.ansi_tex);
    glUniformMatrix4fv(mesh.tm, 1, GL_FALSE, ToGL(tm).data());
    glUniform4fv(mesh.lt, 1, context.global_lt.data());
    glUniform4fv(mesh.lt_dif_clr, 1, colors.diffuse.data());
    glUniform4fv(mesh.lt_amb_clr, 1, colors.ambient.data());
    glUniform2i(mesh.ansi_wh, kAnsiSide, kAnsiSide);
}

void EndMeshes(RenderContext& context) {
    // The last instance's faces may still be waiting, and drawing them needs the program and the
    // vertex array that EndProgram unbinds.
    FlushFaces(context.mesh);
    EndProgram();
}

void DrawBillboard(RenderContext& context, const Sprite* sprite, const float pos[3], float yaw, int anim, int frame) {
    // The sprite's yaw relative to the camera's picks which of its angles is shown. If there is no
    // such frame, nothing is drawn.
    if (const Sprite::Frame* cells = GetSpriteFrame(sprite, anim, frame, GetSpriteAngle(sprite, yaw - rot_yaw)))
        DrawFrame(context, *cells, pos);
}

// `cookie` is the RenderContext, which a static callback could not reach otherwise. The faces
// collected here may stay queued after the return, until the next instance, a full batch or
// EndMeshes.
void RenderContext::RenderMesh(Mesh* mesh, const double tm[16], void* cookie) {
    BeginInstance(*static_cast<RenderContext*>(cookie), ToGL(std::span<const double, 16>(tm, 16)));
    QueryMesh(mesh, RenderFace, cookie);
}

void RenderContext::RenderFace(const float coords[9], const uint8_t colors[12], uint32_t visual, void* cookie) {
    if (visual & kVisualLine) return;
    MeshProgram& mesh = static_cast<RenderContext*>(cookie)->mesh;
    DrawFace& face = mesh.faces.emplace_back(DrawFace{.visual = visual});
    std::copy_n(coords, face.coords.size(), face.coords.begin());
    std::copy_n(colors, face.colors.size(), face.colors.begin());
    // Drawing as soon as the batch is full keeps it from outgrowing the buffer. The instance's
    // matrix stays in force, so a mesh of 2500 plain faces goes out as 1024, 1024 and, at the next
    // flush, 452.
    if (mesh.faces.size() == kFaceBufferSize) FlushFaces(mesh);
}

void RenderContext::RenderSprite(Inst* inst, Sprite* sprite, const float pos[3], float yaw, int anim, int frame,
                                 const int*, void* cookie) {
    // For an item, `frame` tells its use and is no picture number. Only items in the EDIT state
    // are shown, with the first frame of their first animation.
    if (anim == kItemAnim) {
        if (frame != Item::EDIT) return;
        anim = frame = 0;
    }
    auto& context = *static_cast<RenderContext*>(cookie);
    DrawBillboard(context, sprite, pos, yaw, anim, frame);
    // A call without an instance gets no label. The label of the instance under the cursor has its
    // colours swapped.
    if (inst) DrawFrame(context, StoryLabel(GetInstStoryID(inst), inst == context.hover), pos);
}
