layout(points) in;
layout(triangle_strip, max_vertices = 3) out;

uniform mat4 tm;

in Face {
    vec3 corner[3];
    vec4 tint[3];
    uint material;
} face[];

out Surface {
    flat vec3 normal;
    flat uint material;
    vec4 tint;
} surface;

void main() {
    vec3 normal = Normal(face[0].corner[0], face[0].corner[1], face[0].corner[2]);
    for (int i = 0; i < 3; ++i) {
        surface.normal = normal;
        surface.material = face[0].material;
        surface.tint = face[0].tint[i];
        gl_Position = tm * vec4(face[0].corner[i], 1.0);
        EmitVertex();
    }
}
