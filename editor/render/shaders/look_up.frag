// The palette's entry nearest to a colour, with its index as the alpha.

const int kEntries = 256;

uniform uvec3 pal[kEntries];
uniform bool unpal;  // There is no palette, and every colour stands for itself.

in vec3 voxel;

out vec4 color;

float Brightness(vec3 rgb) { return max(rgb.r, max(rgb.g, rgb.b)); }

// Brightness counts most. Floats hold these whole numbers exactly, so a tie is a tie.
float Difference(vec3 a, vec3 b) {
    vec4 apart = vec4(a - b, Brightness(a) - Brightness(b));
    return dot(apart * apart, vec4(2.0, 4.0, 3.0, 16.0));
}

vec4 Nearest(vec3 rgb) {
    int best = 0;
    float least = Difference(rgb, vec3(pal[0]));
    for (int j = 1; j < kEntries; ++j) {
        float difference = Difference(rgb, vec3(pal[j]));
        if (difference < least) best = j;
        least = min(least, difference);
    }
    return vec4(pal[best], best);
}

void main() {
    if (unpal) {
        color = vec4(round(voxel) / 255.0, 1.0);
    } else {
        color = Nearest(round(voxel)) / 255.0;
    }
}
