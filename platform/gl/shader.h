// Building GL programs, and the quad that a program draws to cover the viewport. All of it needs a current context.
//
// Shaders live in files of their own. In CMake, `glyphwalk_embed_shaders(term shaders/cells.vert shaders/cells.frag)`
// gives the target `term` a header "term_shaders.h" with their text as the string views kCellsVert and kCellsFrag:
//
//     const GLuint program = BuildProgram({{GL_VERTEX_SHADER, {kCellsVert}}, {GL_FRAGMENT_SHADER, {kCellsFrag}}});
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/gl/gl.h"

struct ShaderSource {
    GLenum stage;
    std::vector<std::string_view> pieces;  ///< Compiled as one text, so that shaders can have functions in common.
};

/// Compiles and links the shaders, and prints whatever the driver has to say about them. A program with errors is
/// returned all the same, and draws nothing. Delete it with glDeleteProgram.
GLuint BuildProgram(std::initializer_list<ShaderSource> shaders);

/// Returns `object`. If that is 0, prints "<command> failed" and ends the process with status -1.
GLuint RequireGLObject(GLuint object, const char* command);

/// The corners (0, 0), (1, 0), (1, 1) and (0, 1), fed to attribute 0 as a vec2. It belongs to the context that made it.
struct UnitQuad {
    GLuint buffer = 0;
    GLuint vertex_array = 0;
};

UnitQuad CreateUnitQuad();
void DeleteUnitQuad(const UnitQuad& quad);
/// Draws the quad with the current program, and leaves no vertex array bound.
void DrawUnitQuad(const UnitQuad& quad);
