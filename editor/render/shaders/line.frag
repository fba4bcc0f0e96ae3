uniform vec4 cl;

out vec4 colour;

void main() { colour = cl; }
