// OpenGL 4.5 core, through pointers that fill themselves in. Include this header and call GL by its usual names.
//
// The name `glClear` stands for the pointer `_glptr_glClear`, which starts out at the stub `_impl_glClear`. The first
// call looks the driver's function up and stores it in the pointer, so a later call costs one indirection. The commands
// that create and delete objects keep their stubs, which count the objects alive; DumpLeakCounter shows what a program
// forgot to delete. One table serves every context, and only the main thread may use it.
#pragma once

#include <GL/glcorearb.h>

#include <cstdint>

// The list is made at build time from GL/glcorearb.h.
#define GL_COMMAND(name, Type)      \
    extern Type _glptr_##name;      \
    extern const Type _impl_##name; \
    [[maybe_unused]] static constexpr Type& name = _glptr_##name;
#include "gl_commands.inc"
#undef GL_COMMAND

/// Objects created minus objects deleted. The counts trust the arguments: deleting the name 0 counts too.
extern int32_t leak_samplers, leak_textures, leak_framebuffers, leak_renderbuffers, leak_transformfeedbacks,
    leak_buffers, leak_vertexarrays, leak_queries, leak_shaderprograms, leak_programs, leak_shaders,
    leak_programpipelines;

/// Prints the twelve counters on standard output, one a line.
void DumpLeakCounter();

using GLProc = void (*)();

/// The function behind a command's name, or null if OpenGL 4.5 core has none. Give this look-up to a library that loads
/// GL by itself, and its objects are counted like ours. The result may be kept for good.
GLProc FindGLCommand(const char* name);
