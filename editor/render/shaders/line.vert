layout(location = 0) in ivec3 xyz;  // Height cells across, and height units up.

uniform mat4 tm;

void main() { gl_Position = tm * vec4(2.0 * vec2(xyz.xy), float(xyz.z), 1.0); }
