/*
 * Compiles shader sources into linked programs, and keeps a unit quad in a buffer and vertex array
 * for them to draw. An object that cannot be created ends the process, while compile and link
 * errors are only printed. The quad is set up by object name, without binding anything, and is
 * bound only while it is drawn.
 */
#include "platform/gl/shader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSetUpFailureStatus = -1;
constexpr int kMaxLogLength = 999;

constexpr GLuint kCornerAttribute = 0;
constexpr int kCornerCount = 4;
// Listed around the edge, as a triangle fan needs: it draws corners 0, 1, 2 and then 0, 2, 3.
constexpr float kCorners[kCornerCount][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Serves shaders and programs alike, since both log functions have the same signature. The buffer
// starts zeroed, so an empty log prints nothing; a log beyond 999 characters is cut.
void PrintLog(GLuint object, PFNGLGETSHADERINFOLOGPROC get_log) {
    std::array<char, kMaxLogLength + 1> log{};
    get_log(object, log.size(), nullptr, log.data());
    std::fputs(log.data(), stdout);
}

GLuint CompileShader(const ShaderSource& source) {
    std::string text;
    for (const std::string_view piece : source.pieces) text += piece;
    const char* const c_text = text.c_str();

    const GLuint shader = RequireGLObject(glCreateShader(source.stage), "glCreateShader");
    // The null lengths make GL read up to the terminating zero. GL copies the text, so the string
    // may go when this function returns.
    glShaderSource(shader, 1, &c_text, nullptr);
    glCompileShader(shader);
    PrintLog(shader, glGetShaderInfoLog);
    return shader;
}

}  // namespace

GLuint RequireGLObject(GLuint object, const char* command) {
    if (object == 0) {
        std::printf("%s failed\n", command);
        std::exit(kSetUpFailureStatus);
    }
    return object;
}

GLuint BuildProgram(std::initializer_list<ShaderSource> shaders) {
    const GLuint program = RequireGLObject(glCreateProgram(), "glCreateProgram");
    std::vector<GLuint> compiled;
    for (const ShaderSource& source : shaders) {
        compiled.push_back(CompileShader(source));
        glAttachShader(program, compiled.back());
    }
    glLinkProgram(program);
    // A shader that is still attached is only marked for deletion, and goes when the program is
    // deleted.
    for (const GLuint shader : compiled) glDeleteShader(shader);
    PrintLog(program, glGetProgramInfoLog);
    return program;
}

UnitQuad CreateUnitQuad() {
    UnitQuad quad;
    glCreateBuffers(1, &quad.buffer);
    RequireGLObject(quad.buffer, "glCreateBuffers");
    glNamedBufferData(quad.buffer, sizeof(kCorners), kCorners, GL_STATIC_DRAW);

    glCreateVertexArrays(1, &quad.vertex_array);
    RequireGLObject(quad.vertex_array, "glCreateVertexArrays");
    // An attribute reads from the binding of its own number unless it is told otherwise.
    glVertexArrayVertexBuffer(quad.vertex_array, kCornerAttribute, quad.buffer, 0, sizeof(kCorners[0]));
    glVertexArrayAttribFormat(quad.vertex_array, kCornerAttribute, std::size(kCorners[0]), GL_FLOAT, GL_FALSE, 0);
    glEnableVertexArrayAttrib(quad.vertex_array, kCornerAttribute);
    return quad;
}

// The names must still be in use by no one else: the quad is passed by const reference, so its
// fields keep the deleted names.
void DeleteUnitQuad(const UnitQuad& quad) {
    glDeleteVertexArrays(1, &quad.vertex_array);
    glDeleteBuffers(1, &quad.buffer);
}

void DrawUnitQuad(const UnitQuad& quad) {
    glBindVertexArray(quad.vertex_array);
    glDrawArrays(GL_TRIANGLE_FAN, 0, kCornerCount);
    glBindVertexArray(0);
}
