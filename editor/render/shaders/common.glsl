#version 450

// What every shader of the editor begins with.

const float kHeightScale = 16.0;  // Height units in a world unit.
const float kMaxHeight = 65535.0;
const int kGlyphsPerSide = 16;

// The normal in world units of a counter-clockwise triangle whose z is in height units.
vec3 Normal(vec3 a, vec3 b, vec3 c) { return cross(b - a, c - a) / vec3(kHeightScale, kHeightScale, 1.0); }

// How much light falls on a surface. `lt` is the direction of the sun and the ambience.
float Light(vec4 lt, vec3 normal) {
    float ambient = 0.5 * lt.w;
    return max(0.0, ambient + (1.0 - ambient) * dot(normalize(lt.xyz), normalize(normal)));
}

// The glyph's ink at a place in its cell, which counts from the bottom while the atlas counts from the top.
float Ink(sampler2D atlas, int glyph, vec2 inside) {
    ivec2 size = textureSize(atlas, 0) / kGlyphsPerSide;
    ivec2 pixel = min(ivec2(vec2(inside.x, 1.0 - inside.y) * vec2(size)), size - 1);
    return texelFetch(atlas, ivec2(glyph % kGlyphsPerSide, glyph / kGlyphsPerSide) * size + pixel, 0).a;
}

// A colour of the palette's 6 x 6 x 6 cube, or none at all.
vec4 CellColor(int index) {
    const int kTransparent = 255, kFirst = 16, kLevels = 6;
    if (index == kTransparent) return vec4(0.0);
    int entry = clamp(index - kFirst, 0, kLevels * kLevels * kLevels - 1);
    return vec4(vec3(entry / ivec3(kLevels * kLevels, kLevels, 1) % kLevels) / float(kLevels - 1), 1.0);
}

// The foreground, background, glyph and spare of the cell at `coord` in a texture of `size` cells.
ivec4 CellAt(sampler2D cells, ivec2 size, vec2 coord) {
    return ivec4(round(255.0 * texture(cells, (floor(coord) + 0.5) / vec2(size))));
}

// What a cell shows at a place inside it. The alpha is 0 where it is transparent.
vec4 CellPixel(ivec4 cell, sampler2D atlas, vec2 inside) {
    vec4 color = mix(CellColor(cell.g), CellColor(cell.r), Ink(atlas, cell.b, inside));
    return color.a > 0.0 ? vec4(color.rgb / color.a, color.a) : color;
}
