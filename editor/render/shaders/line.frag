uniform vec4 cl;

out vec4 color;

void main() { color = cl; }
