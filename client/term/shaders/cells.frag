#version 130

// Draws the cell under the pixel: its glyph from the atlas, in its two colours.

uniform sampler2D ansi;  // A texel per cell: foreground in red, background in green, glyph in blue.
uniform ivec2 ansi_wh;   // That texture's size.
uniform sampler2D font;

in vec2 cell_coord;

out vec4 colour;

const int kGlyphsPerSide = 16;
const int kCubeFirstIndex = 16;
const int kCubeLevels = 6;

// Indices below the palette's colour cube show black, and those above it white.
vec3 CubeColour(int index) {
    int entry = clamp(index - kCubeFirstIndex, 0, kCubeLevels * kCubeLevels * kCubeLevels - 1);
    ivec3 levels = entry / ivec3(kCubeLevels * kCubeLevels, kCubeLevels, 1) % kCubeLevels;
    return vec3(levels) / float(kCubeLevels - 1);
}

void main() {
    ivec3 cell = ivec3(round(255.0 * texture(ansi, (floor(cell_coord) + 0.5) / vec2(ansi_wh)).rgb));

    // The grid counts from the bottom and the atlas from the top.
    vec2 inside = vec2(fract(cell_coord.x), 1.0 - fract(cell_coord.y));
    vec2 glyph_corner = vec2(cell.b % kGlyphsPerSide, cell.b / kGlyphsPerSide);
    float ink = texture(font, (glyph_corner + inside) / float(kGlyphsPerSide)).a;

    colour = vec4(mix(CubeColour(cell.g), CubeColour(cell.r), ink), 1.0);
}
