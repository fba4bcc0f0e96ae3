/*
 * Creates single-level textures and fills parts of them, addressing each texture by name so that
 * no texture binding changes.
 */
#include "platform/gl/texture.h"

GLuint CreateTexture2D(GLenum internal_format, int width, int height, GLenum wrap) {
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, internal_format, width, height);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_S, wrap);
    glTextureParameteri(texture, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

void UploadTexels(GLuint texture, int x, int y, int width, int height, GLenum format, GLenum type, const void* pixels) {
    constexpr int kDefaultAlignment = 4;
    // With GL's default alignment of 4, a row of 3 one-byte texels would be read as 4 bytes. The
    // default is restored for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(texture, 0, x, y, width, height, format, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, kDefaultAlignment);
}
