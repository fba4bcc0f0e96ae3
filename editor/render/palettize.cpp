// The colour look-up, which the GPU fills a slice of equal blue at a time.
#include <cstdio>

#include "base/numeric.h"
#include "editor/render/internal/passes.h"
#include "editor_render_shaders.h"
#include "platform/services.h"

namespace {

// One for each value of a byte, so that each 8-bit colour has a texel of its own. At four bytes to
// a texel the cube takes 64 MiB.
constexpr int kChannelValues = 256;

// The program must be current, since glUniform acts on that one. A null palette only sets the
// `unpal` switch and leaves `pal` unset.
void SetPalette(GLuint program, const uint8_t* palette) {
    glUniform1i(glGetUniformLocation(program, "unpal"), palette == nullptr);
    if (!palette) return;
    // The uniform is an array of unsigned integers, so each byte has to be widened before the
    // upload.
    const std::vector<GLuint> channels(palette, palette + sizeof(MyPalette::rgb));
    glUniform3uiv(glGetUniformLocation(program, "pal"), kPaletteSide * kPaletteSide, channels.data());
}

void DrawSlices(GLuint program) {
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, kChannelValues, kChannelValues);
    const GLint slice_location = glGetUniformLocation(program, "slice");
    for (int slice = 0; slice < kChannelValues; ++slice) {
        // The texture's layers are attached in turn to the same framebuffer, so each of the 256
        // draws fills one 256 by 256 slice.
        glNamedFramebufferTextureLayer(framebuffer, GL_COLOR_ATTACHMENT0, render_context.pal_tex, 0, slice);
        glUniform1f(slice_location, slice);
        DrawUnitQuad(render_context.quad);
    }
    // Deleting a framebuffer that is bound also binds the default one again.
    glDeleteFramebuffers(1, &framebuffer);
}

}  // namespace

GLuint CreateLookUpTexture() {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    glTextureStorage3D(texture, 1, GL_RGBA8, kChannelValues, kChannelValues, kChannelValues);
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER})
        glTextureParameteri(texture, filter, GL_NEAREST);
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTextureParameteri(texture, axis, GL_CLAMP_TO_EDGE);
    return texture;
}

// Needs `pal_tex` and `quad` in `render_context`. The program is built anew and deleted on each
// call, so nothing of it is kept between changes of palette.
void Palettize(const uint8_t* palette) {
    const uint64_t start = vykGetTime();
    const GLuint program = BuildProgram(
        {{GL_VERTEX_SHADER, {kCommonGlsl, kLookUpVert}}, {GL_FRAGMENT_SHADER, {kCommonGlsl, kLookUpFrag}}});
    glUseProgram(program);
    SetPalette(program, palette);
    DrawSlices(program);
    EndProgram();
    glDeleteProgram(program);
    glFinish();  // The time is to be that of the work, not of asking for it.
    std::printf("palettized in %d us\n", Saturate(vykGetTime() - start));
}
