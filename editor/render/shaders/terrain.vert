// A patch is one point, which the geometry shader unfolds.

layout(location = 0) in ivec4 xyuv;  // Its low corner in the world, and its tile on the page.
layout(location = 1) in uint diag;

out Patch {
    ivec4 xyuv;
    uint diag;
} point;

void main() {
    point.xyuv = xyuv;
    point.diag = diag;
}
