// Material 0 is a lit face of a mesh. Any other is a billboard, whose tint says where in its cells the pixel lies.

layout(binding = 2) uniform sampler2D a_tex;  // The billboard's cells.
layout(binding = 3) uniform sampler2D f_tex;  // The font atlas.
layout(binding = 4) uniform sampler3D p_tex;  // The colour look-up.

uniform vec4 lt;
uniform vec4 lt_dif_clr;
uniform vec4 lt_amb_clr;
uniform ivec2 ansi_wh;
uniform ivec2 sprite_wh;
uniform ivec2 ansi_depth_ofs;  // The height that the billboard stands at, and its reference depth in half cells.

in Surface {
    flat vec3 normal;
    flat uint material;
    vec4 tint;
} surface;

out vec4 color;

// Height units to a step of a cell's height digit, as the game has it.
const float kDigitHeight = kHeightScale / (0.8660254 * 4.0 * 0.375);
// Height units that keep a billboard's foot clear of the ground.
const float kDepthBias = 4.0;

vec3 BillboardColor(out float depth) {
    vec2 coord = surface.tint.rg * vec2(sprite_wh);
    if (any(greaterThanEqual(coord, vec2(min(sprite_wh, ansi_wh))))) discard;
    ivec4 cell = CellAt(a_tex, ansi_wh, coord);
    vec4 pixel = CellPixel(cell, f_tex, fract(coord));
    if (pixel.a == 0.0) discard;

    float rise = float(2 * cell.a + ansi_depth_ofs.y) * 0.5 * kDigitHeight;
    depth = (kDepthBias + float(ansi_depth_ofs.x) + rise) / kMaxHeight;
    return pixel.rgb;
}

void main() {
    float depth = gl_FragCoord.z;
    vec3 rgb = surface.material == 0u ? surface.tint.rgb * Light(lt, surface.normal) * lt_dif_clr.rgb + lt_amb_clr.rgb
                                      : BillboardColor(depth);
    gl_FragDepth = depth;
    color = vec4(texture(p_tex, rgb).rgb, 1.0);
}
