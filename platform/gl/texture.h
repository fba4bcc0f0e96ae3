// The one kind of 2D texture that the programs use: a single level, read texel by texel.
#pragma once

#include "platform/gl/gl.h"

/// A texture with nearest filtering and undefined content. Delete it with glDeleteTextures.
GLuint CreateTexture2D(GLenum internal_format, int width, int height, GLenum wrap = GL_CLAMP_TO_EDGE);

/// Fills a rectangle of the texture from rows that are packed without alignment.
void UploadTexels(GLuint texture, int x, int y, int width, int height, GLenum format, GLenum type, const void* pixels);
