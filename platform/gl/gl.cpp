/*
 * Generates a stub and a pointer for each command in gl_commands.inc, and decides at compile time
 * what each stub does. A call goes through the pointer to the stub, which resolves the driver's
 * function once and forwards the arguments. The stub of a creating or deleting command also
 * adjusts a counter from kObjectKinds, while any other stub overwrites the pointer with the
 * driver's function. The counters and pointers are plain globals without locking.
 */
#include "platform/gl/gl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "platform/gl/glx.h"

int32_t leak_samplers, leak_textures, leak_framebuffers, leak_renderbuffers, leak_transformfeedbacks, leak_buffers,
    leak_vertexarrays, leak_queries, leak_shaderprograms, leak_programs, leak_shaders, leak_programpipelines;

namespace {

struct ObjectKind {
    const char* label;
    int32_t* alive;
    std::string_view gen_command;
    std::string_view create_command;
    std::string_view delete_command;
};

// Commands are matched by exact spelling, so a misspelt entry would leave its command uncounted
// without an error. The order is also that of the printed report.
constexpr ObjectKind kObjectKinds[] = {
    {"samplers", &leak_samplers, "glGenSamplers", "glCreateSamplers", "glDeleteSamplers"},
    {"textures", &leak_textures, "glGenTextures", "glCreateTextures", "glDeleteTextures"},
    {"framebuffers", &leak_framebuffers, "glGenFramebuffers", "glCreateFramebuffers", "glDeleteFramebuffers"},
    {"renderbuffers", &leak_renderbuffers, "glGenRenderbuffers", "glCreateRenderbuffers", "glDeleteRenderbuffers"},
    {"transformfeedbacks", &leak_transformfeedbacks, "glGenTransformFeedbacks", "glCreateTransformFeedbacks",
     "glDeleteTransformFeedbacks"},
    {"buffers", &leak_buffers, "glGenBuffers", "glCreateBuffers", "glDeleteBuffers"},
    {"vertexarrays", &leak_vertexarrays, "glGenVertexArrays", "glCreateVertexArrays", "glDeleteVertexArrays"},
    {"queries", &leak_queries, "glGenQueries", "glCreateQueries", "glDeleteQueries"},
    {"shaderprograms", &leak_shaderprograms, "", "glCreateShaderProgramv", ""},
    {"programs", &leak_programs, "", "glCreateProgram", "glDeleteProgram"},
    {"shaders", &leak_shaders, "", "glCreateShader", "glDeleteShader"},
    {"programpipelines", &leak_programpipelines, "glGenProgramPipelines", "glCreateProgramPipelines",
     "glDeleteProgramPipelines"},
};

/// What a command does to a counter: `sign` is 0 for one that neither creates nor deletes.
struct Counting {
    int32_t* alive = nullptr;
    int sign = 0;
};

// Runs at compile time: glDeleteTextures gives leak_textures and -1, while glClear gives a null
// counter and 0, so `alive` may be followed only if `sign` is not 0.
constexpr Counting CountingOf(std::string_view command) {
    for (const ObjectKind& kind : kObjectKinds) {
        if (command == kind.gen_command || command == kind.create_command) return {kind.alive, +1};
        if (command == kind.delete_command) return {kind.alive, -1};
    }
    return {};
}

/// A command whose name is a plural ends with a count and an array of names. The others handle one object.
template <bool Plural, typename... Args>
GLsizei ObjectCount(Args... args) {
    // glCreateTextures(target, n, textures) has three arguments, so the count is at index 1;
    // glGenBuffers(n, buffers) has it at index 0. The branch must be constexpr, because
    // glCreateProgram takes no arguments and has no such index.
    if constexpr (Plural) {
        return std::get<sizeof...(Args) - 2>(std::tuple{args...});
    } else {
        return 1;
    }
}

// Runs at a command's first call, so a missing command ends the process only if the program really
// uses it.
GLProc Resolve(const char* command) {
    const GLProc proc = FindGLXFunction<GLProc>(command);
    if (!proc) {
        std::fprintf(stderr, "The OpenGL driver lacks %s\n", command);
        std::exit(EXIT_FAILURE);
    }
    return proc;
}

/// A string literal as a template argument.
template <size_t Size>
struct CommandName {
    char text[Size];
    // Size includes the terminating zero, so `text` can be passed on as a C string.
    constexpr CommandName(const char (&literal)[Size]) { std::copy_n(literal, Size, text); }
};

// Each command gets its own instance, and with it its own `resolved`. Result and Args are deduced
// from the pointer type that the stub is assigned to.
template <auto* Pointer, CommandName Name, typename Result, typename... Args>
Result Stub(Args... args) {
    // Kept here too, for whoever copied the pointer while it still led to the stub.
    static Result (*resolved)(Args...) = nullptr;
    if (!resolved) resolved = reinterpret_cast<Result (*)(Args...)>(Resolve(Name.text));

    constexpr std::string_view kCommand = Name.text;
    constexpr Counting kCounting = CountingOf(kCommand);
    if constexpr (kCounting.sign != 0) {
        *kCounting.alive += kCounting.sign * ObjectCount<kCommand.ends_with('s')>(args...);
    } else {
        *Pointer = resolved;
    }
    return resolved(args...);
}

}  // namespace

// gl.h has declared the pointers, so a stub can take the address of its pointer before the
// definition below. constinit guarantees that the pointer leads to the stub before any dynamic
// initialisation runs.
#define GL_COMMAND(name, Type)                                 \
    constexpr Type _impl_##name = Stub<&_glptr_##name, #name>; \
    constinit Type _glptr_##name = _impl_##name;
#include "gl_commands.inc"
#undef GL_COMMAND

void DumpLeakCounter() {
    for (const ObjectKind& kind : kObjectKinds) std::printf("%s: %d\n", kind.label, *kind.alive);
}

// Hands out the stub even after the command has been resolved, so calls through the result are
// counted where counting applies. `name` must not be null, as it is compared as a string view.
GLProc FindGLCommand(const char* name) {
    static const struct {
        std::string_view name;
        GLProc stub;
    } kCommands[] = {
#define GL_COMMAND(name, Type) {#name, reinterpret_cast<GLProc>(_impl_##name)},
#include "gl_commands.inc"
#undef GL_COMMAND
    };
    for (const auto& command : kCommands)
        if (command.name == name) return command.stub;
    return nullptr;
}
