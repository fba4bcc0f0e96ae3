// The driver's messages.
#include <cstdio>
#include <initializer_list>

#include "editor/render/render.h"

namespace {

/// `names` are those of consecutive values, from `first` on.
const char* NameOf(GLenum value, GLenum first, std::initializer_list<const char*> names) {
    // The first test guards the unsigned subtraction, which would wrap for a smaller value.
    // GL_DEBUG_SOURCE_API + 2 gives "SHADER_COMPILER", while a type outside the run, such as
    // GL_DEBUG_TYPE_MARKER, gives "?".
    return value >= first && value - first < names.size() ? names.begin()[value - first] : "?";
}

}  // namespace

void glDebugCall(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* message, const void*) {
    // Drivers use this level for routine remarks, which would bury the rest. Its value is also not
    // in line with the three severities named below.
    if (severity == GL_DEBUG_SEVERITY_NOTIFICATION) return;
    std::printf("src:%s type:%s id:%d severity:%s\n%s\n\n",
                NameOf(source, GL_DEBUG_SOURCE_API,
                       {"API", "WINDOW_SYSTEM", "SHADER_COMPILER", "THIRD_PARTY", "APPLICATION", "OTHER"}),
                NameOf(type, GL_DEBUG_TYPE_ERROR,
                       {"ERROR", "DEPRECATED_BEHAVIOR", "UNDEFINED_BEHAVIOR", "PORTABILITY", "PERFORMANCE", "OTHER"}),
                static_cast<int>(id), NameOf(severity, GL_DEBUG_SEVERITY_HIGH, {"HIGH", "MEDIUM", "LOW"}), message);
}
