// Stretches a grid of cells over the viewport.

layout(location = 0) in vec2 uv;

layout(location = 0) uniform ivec2 ansi_vp;  // The grid's size in cells.

out vec2 cell_coord;

void main() {
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
    cell_coord = uv * vec2(ansi_vp);
}
