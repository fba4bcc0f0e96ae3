// Covers one slice of the colour look-up, so that the middle of each pixel lies on a whole colour.

layout(location = 0) in vec2 uv;

uniform float slice;

out vec3 voxel;

void main() {
    gl_Position = vec4(2.0 * uv - 1.0, 0.0, 1.0);
    voxel = vec3(mix(vec2(-0.5), vec2(255.5), uv), slice);
}
