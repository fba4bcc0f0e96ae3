#version 130
#extension GL_ARB_explicit_attrib_location : require

// Stretches the unit quad over the viewport.

layout(location = 0) in vec2 uv;

uniform ivec2 ansi_vp;  // The grid's size in cells.

out vec2 cell_coord;

void main() {
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
    cell_coord = uv * vec2(ansi_vp);
}
