// A face is one point, which the geometry shader unfolds.

layout(location = 0) in vec3 corner[3];
layout(location = 3) in vec4 corner_color[3];
layout(location = 6) in uint visual;

uniform mat4 inst_tm;

out Face {
    vec3 corner[3];
    vec4 tint[3];
    uint material;
} face;

void main() {
    for (int i = 0; i < 3; ++i) {
        face.corner[i] = (inst_tm * vec4(corner[i], 1.0)).xyz;
        face.tint[i] = corner_color[i];
    }
    face.material = visual & 0xFFu;
}
