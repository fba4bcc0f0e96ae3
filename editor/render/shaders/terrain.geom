// Makes the triangles of a patch from its tile of heights, as they would be after one stamp of the sculpting brush.

layout(points) in;
layout(triangle_strip, max_vertices = 64) out;

layout(binding = 0) uniform usampler2D z_tex;

uniform mat4 tm;
uniform vec4 br;  // The brush: x, y, radius, mode.
uniform vec3 pr;  // The probe: height, strength, limit.

in Patch {
    ivec4 xyuv;
    uint diag;
} point[];

out Ground {
    flat vec3 normal;
    flat ivec2 tile;
    vec2 world;
    vec3 cell;  // Height cells from the patch's corner, and the height in world units.
} ground;

const int kHeightCells = 4;
const float kHeightCellSize = 2.0;
const float kPi = 3.14159265;

float Sculpted(vec2 world, float z) {
    float reach = distance(world, br.xy);
    bool sculpting = br.w != 0.0 && abs(br.w) <= 1.0;
    if (!sculpting || reach >= br.z) return z;

    float bell = 0.5 + 0.5 * cos(reach / br.z * kPi);
    float moved = z + round(bell * bell * br.w * br.z * kHeightScale);
    if (pr.z == 0.0) return clamp(moved, 0.0, kMaxHeight);
    return br.w > 0.0 ? max(z, min(moved, pr.x)) : min(z, max(moved, pr.x));
}

// The sample's place relative to the patch's corner.
vec3 Sample(int x, int y) {
    vec2 offset = kHeightCellSize * vec2(x, y);
    float z = float(texelFetch(z_tex, point[0].xyuv.zw * (kHeightCells + 1) + ivec2(x, y), 0).r);
    return vec3(offset, Sculpted(vec2(point[0].xyuv.xy) + offset, z));
}

void Emit(vec3 corner, vec3 normal) {
    vec2 world = vec2(point[0].xyuv.xy) + corner.xy;
    ground.normal = normal;
    ground.tile = point[0].xyuv.zw;
    ground.world = world;
    ground.cell = corner / vec3(kHeightCellSize, kHeightCellSize, kHeightScale);
    gl_Position = tm * vec4(world, corner.z, 1.0);
    EmitVertex();
}

// Two triangles that share the side from b to c. Each takes its normal from its last vertex.
void EmitCell(vec3 a, vec3 b, vec3 c, vec3 d) {
    vec3 first = Normal(a, b, c);
    Emit(a, first);
    Emit(b, first);
    Emit(c, first);
    Emit(d, Normal(c, b, d));
    EndPrimitive();
}

void main() {
    for (int i = 0; i < kHeightCells * kHeightCells; ++i) {
        int x = i % kHeightCells, y = i / kHeightCells;
        vec3 low = Sample(x, y), right = Sample(x + 1, y), up = Sample(x, y + 1), high = Sample(x + 1, y + 1);
        if ((point[0].diag >> i & 1u) == 0u) {
            EmitCell(up, low, high, right);
        } else {
            EmitCell(low, right, up, high);
        }
    }
}
