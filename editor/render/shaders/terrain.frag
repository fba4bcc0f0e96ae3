// The ground in its materials, and over it what the tools show: highlight, probe, grid and brush.

layout(binding = 1) uniform usampler2D v_tex;  // Visual cells.
layout(binding = 2) uniform usampler2D m_tex;  // A row for each material, two texels for each entry.
layout(binding = 3) uniform sampler2D f_tex;   // The font atlas.
layout(binding = 4) uniform sampler3D p_tex;   // The colour look-up.

uniform vec4 lt;
uniform vec4 br;   // The brush: x, y, radius, mode.
uniform vec3 qd;   // The highlight: x, y, kind.
uniform vec3 pr;   // The probe: height, strength, limit.
uniform float fz;  // Atlas pixels to a screen pixel.
uniform uint br_matid;

in Ground {
    flat vec3 normal;
    flat ivec2 tile;
    vec2 world;
    vec3 cell;
} ground;

out vec4 color;

const int kVisualCells = 8;
const uint kMaterialMask = 0xFFu;
const uint kElevatedBit = 0x8000u;
const int kShades = 16;
const int kShownRamp = 1;
const float kBrushMaterialId = 2.0;
const float kBrushMaterialElev = 4.0;
const float kTint = 0.25;
// In height units. Interpolation is not exact, and level ground at the probe's height must not flicker.
const float kHeightTolerance = 1.0 / 32.0;

const vec3 kGreen = vec3(0.0, 1.0, 0.0);
const vec3 kBlue = vec3(0.0, 0.0, 1.0);
const vec3 kCyan = vec3(0.0, 1.0, 1.0);
const vec3 kRemovalRed = vec3(1.0, 0.2, 0.0);
const vec3 kWaterBlue = vec3(0.25, 0.5, 0.75);

// How much of this pixel a line covers, `width` pixels wide, where `value` is 0. It changes by `per_pixel`.
float Line(float value, float per_pixel, float width) {
    return per_pixel > 0.0 ? 1.0 - smoothstep(0.0, width, abs(value) / per_pixel) : 0.0;
}

bool IsBelowProbe() { return ground.cell.z * kHeightScale < pr.x - kHeightTolerance; }

bool WouldBePainted() {
    bool allowed = pr.z == 0.0 || IsBelowProbe() == pr.z < 0.0;
    return br.w == kBrushMaterialId && distance(ground.world, br.xy) < abs(br.z) && allowed;
}

vec3 MaterialColor(uint material) {
    int shade = int(round(float(kShades - 1) * min(Light(lt, ground.normal), 1.0)));
    ivec2 entry = ivec2(2 * (kShownRamp * kShades + shade), material);
    uvec4 front = texelFetch(m_tex, entry, 0);
    uvec4 back = texelFetch(m_tex, entry + ivec2(1, 0), 0);

    vec2 glyph_size = max(vec2(textureSize(f_tex, 0)) / float(kGlyphsPerSide), 1.0);
    float ink = Ink(f_tex, int(front.a), fract(gl_FragCoord.xy * fz / glyph_size));
    return texture(p_tex, mix(vec3(back.rgb), vec3(front.rgb), ink) / 255.0).rgb;
}

bool IsInHighlight(float side) {
    vec2 offset = ground.world - qd.xy;
    return all(greaterThanEqual(offset, vec2(0.0))) && all(lessThan(offset, vec2(side)));
}

vec3 WithHighlight(vec3 rgb) {
    if (qd.z > 3.0) return mix(rgb, kCyan, kTint);
    if (qd.z > 1.5) return IsInHighlight(1.0) ? mix(rgb, kBlue, kTint) : rgb;
    if (qd.z > 0.0) return IsInHighlight(2.0) ? mix(rgb, kGreen, kTint) : rgb;
    return IsInHighlight(float(kVisualCells)) ? mix(rgb, kRemovalRed, -qd.z * kTint) : rgb;
}

vec3 WithProbe(vec3 rgb) {
    float above = ground.cell.z * kHeightScale - pr.x;
    float per_pixel = fwidth(above);
    if (IsBelowProbe()) rgb = mix(rgb, kWaterBlue, 0.1 + 0.1 * pr.y);
    bool has_contour = pr.x > 0.0 && per_pixel > kHeightTolerance;
    return has_contour ? rgb * (1.0 - 0.5 * pr.y * Line(above, per_pixel, 1.5)) : rgb;
}

// Lines `spacing` height cells apart. They fade away before they are so close that they would hide the ground.
float Grid(float spacing, float width) {
    vec2 place = ground.cell.xy / spacing;
    vec2 off_line = place - round(place);
    vec2 per_pixel = fwidth(place);
    float line = max(Line(off_line.x, per_pixel.x, width / 2.0), Line(off_line.y, per_pixel.y, width / 2.0));
    return line * (1.0 - smoothstep(0.25, 1.0, max(per_pixel.x, per_pixel.y)));
}

vec3 WithGrid(vec3 rgb, bool elevated) {
    float lines = max(0.7 * Grid(4.0, 1.5), max(0.4 * Grid(1.0, 1.25), 0.25 * Grid(0.5, 1.0)));
    return mix(rgb, elevated ? kCyan : kBlue, lines);
}

vec3 WithBrush(vec3 rgb) {
    float radius = abs(br.z);
    float inside = radius - distance(ground.world, br.xy);
    float rim = Line(inside, fwidth(inside), 1.5);
    if (br.w == 0.0) return rgb;
    if (br.w == kBrushMaterialId || br.w == kBrushMaterialElev) return rgb * (1.0 - 0.5 * rim);

    vec3 faded = br.z > 0.0 ? vec3(0.0, 1.0, 1.0) : vec3(1.0, 1.0, 0.0);
    return rgb * (1.0 - faded * max(inside / radius, 0.0)) * (1.0 - 0.25 * rim);
}

void main() {
    ivec2 visual_cell = clamp(ivec2(2.0 * ground.cell.xy), 0, kVisualCells - 1);
    uint visual = texelFetch(v_tex, ground.tile * kVisualCells + visual_cell, 0).r;

    vec3 rgb = MaterialColor(WouldBePainted() ? br_matid : visual & kMaterialMask);
    rgb = WithProbe(WithHighlight(rgb));
    if (!gl_FrontFacing) rgb = 0.25 * (1.0 - rgb);
    color = vec4(WithBrush(WithGrid(rgb, (visual & kElevatedBit) != 0u)), 1.0);
}
