// The pictures of the active sprite and the active mesh.
#include <cmath>

#include "base/assertion.h"
#include "base/transform.h"
#include "client/term/term.h"
#include "editor/render/internal/passes.h"
#include "editor_render_shaders.h"
#include "platform/gl/texture.h"

namespace {

constexpr int kPreviewSide = 16;  ///< Cells.

// As ansi.vert and ansi.frag have them.
constexpr GLint kAnsiVpLocation = 0;
constexpr GLint kAnsiWhLocation = 3;
constexpr GLuint kAnsiUnit = 0;
constexpr GLuint kAnsiFontUnit = 1;

using PreviewCells = std::array<AnsiCell, kPreviewSide * kPreviewSide>;

// The clear depth is set here on every call because the 3D view leaves it at 0, where the greater
// depth wins, while in a preview the smaller one does.
void ClearPreview() {
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

/// The animation rests on its first frame, plays, rests on its last frame and plays back, each as slowly as set.
int NextFrame(const SpriteCookie& cookie, int length, int& time) {
    // With reps of 2, 3, 1 and 1 and a length of 4, the forward run ends at 14, the backward run
    // starts at 15 and the period is 19. Times 0 and 1 give frame 0, times 2 to 13 give frames 0
    // to 3 for three ticks apiece, 14 gives frame 3, and 15 to 18 give 3 down to 0.
    const auto [first, forward, last, backward] = cookie.reps;
    const int forward_end = first + forward * length;
    const int backward_start = forward_end + last;
    const int period = backward_start + backward * length;
    // Without a period the picture stands still on the cookie's own frame. Leaving here also keeps
    // the modulo below from dividing by zero.
    if (period < 1) return cookie.frame % length;

    const int now = time % period;
    time = now + 1;
    if (now < first) return 0;
    if (now < forward_end) return (now - first) / forward;
    if (now < backward_start) return length - 1;
    return length - 1 - (now - backward_start) / backward;
}

PreviewCells Centred(const Sprite::Frame& frame) {
    PreviewCells cells;
    cells.fill({kTransparent, kTransparent, kTransparent, kNoHeightDigit});
    const CellGrid grid = {cells.data(), kPreviewSide, kPreviewSide};
    // A frame 5 cells wide gets a left of 5 and fills columns 5 to 9. One 20 cells wide gets -2,
    // and the loop bounds crop it to its own columns 2 to 17.
    const int left = (kPreviewSide - frame.width) / 2, bottom = (kPreviewSide - frame.height) / 2;
    for (int y = std::max(bottom, 0); y < std::min(bottom + frame.height, kPreviewSide); ++y)
        for (int x = std::max(left, 0); x < std::min(left + frame.width, kPreviewSide); ++x)
            grid.At(x, y) = frame.cells[(y - bottom) * frame.width + x - left];
    return cells;
}

/// As placing would turn the mesh, with its middle at the origin and heights in height units.
Matrix PreviewPlacement(const Mesh* mesh, const Vec3& middle) {
    const Matrix turn = MeshOrientation(CookieOf(mesh) ? *CookieOf(mesh) : MeshCookie{});
    // The factors apply from right to left. Heights are stretched after the turn, since stretching
    // first would skew a mesh that is turned out of the upright.
    return Scaled({1, 1, HEIGHT_SCALE}) * (turn * Moved(middle * -1));
}

/// Looks from where the view does.
Matrix PreviewCamera(const Editor& editor) {
    return Turned(kRight, editor.rot_pitch - kMaxPitch) * Turned(kUp, -rot_yaw) * Scaled({1, 1, 1.0 / HEIGHT_SCALE});
}

/// Orthographic, and just large enough for a box of that size about the origin, however the camera looks at it.
Matrix FittingProjection(const Vec3& size, double aspect) {
    const double across = std::hypot(size.x, size.y);
    // Seen at pitch p, the box is at most cos(p) * size.z + sin(p) * across tall, which peaks
    // where tan(p) = across / size.z. A 3 x 4 x 5 box has an across of 5, so the peak is at 45
    // degrees and about 7.07 tall, unless the least pitch is steeper.
    const double pitch = std::max(std::atan2(across, size.z), kMinPitch * kRadiansPerDegree);
    const double upright = std::max(across, std::cos(pitch) * size.z + std::sin(pitch) * across);
    const double height = std::max(upright, across / aspect);
    // The sum of the three sides is no less than the box's diagonal, so the depth stays within
    // -1..1 at any angle.
    return Scaled({2 / (height * aspect), 2 / height, -2 / (size.x + size.y + size.z)});
}

}  // namespace

GLuint CreateAnsiProgram() {
    return BuildProgram({{GL_VERTEX_SHADER, {kCommonGlsl, kAnsiVert}}, {GL_FRAGMENT_SHADER, {kCommonGlsl, kAnsiFrag}}});
}

void DrawSpritePreview(const Editor& editor, int& time) {
    // Clearing comes before the early return, so that the last sprite's picture goes away when
    // none is active.
    ClearPreview();
    const Sprite* sprite = editor.active_sprite;
    if (!sprite) return;
    const SpriteCookie cookie = CookieOf(sprite) ? *CookieOf(sprite) : SpriteCookie{};
    const int anim = cookie.anim >= 0 && cookie.anim < sprite->anims ? cookie.anim : 0;
    // Taking the view's yaw off makes the preview turn along with the camera.
    const int angle = GetSpriteAngle(sprite, cookie.yaw - rot_yaw);
    const Sprite::Frame* frame =
        GetSpriteFrame(sprite, anim, NextFrame(cookie, sprite->anim[anim].length, time), angle);
    ASSERT(frame);

    const RenderContext& context = render_context;
    UploadTexels(context.ansi_tex, 0, 0, kPreviewSide, kPreviewSide, GL_RGBA, GL_UNSIGNED_BYTE, Centred(*frame).data());
    glUseProgram(context.ansi_program);
    glUniform2i(kAnsiVpLocation, kPreviewSide, kPreviewSide);
    glUniform2i(kAnsiWhLocation, kAnsiSide, kAnsiSide);
    glBindTextureUnit(kAnsiUnit, context.ansi_tex);
    glBindTextureUnit(kAnsiFontUnit, font[editor.active_font].texture);
    DrawUnitQuad(context.quad);
    EndProgram();
}

void DrawMeshPreview(const Editor& editor, double aspect) {
    ClearPreview();
    float box[6] = {};
    GetMeshBBox(editor.active_mesh, box);
    const Vec3 low = {box[0], box[2], box[4]}, high = {box[1], box[3], box[5]};
    // A box without extent would make the projection divide by zero.
    if (low == high) return;

    const Matrix inst_tm = PreviewPlacement(editor.active_mesh, (low + high) / 2);
    const Matrix tm = FittingProjection(high - low, aspect) * PreviewCamera(editor);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    BeginMeshes(render_context, editor, tm, kOwnColors);
    RenderContext::RenderMesh(editor.active_mesh, inst_tm.data(), &render_context);
    EndMeshes(render_context);
}
