layout(location = 1, binding = 0) uniform sampler2D ansi;
layout(location = 2, binding = 1) uniform sampler2D font;
layout(location = 3) uniform ivec2 ansi_wh;

in vec2 cell_coord;

out vec4 color;

void main() {
    color = CellPixel(CellAt(ansi, ansi_wh, cell_coord), font, fract(cell_coord));
    if (color.a == 0.0) discard;
}
