/*
 * Reads a font atlas's pixels back from its GL texture and changes single ones in place. Both
 * public functions go through ReadTexels, which makes the CPU wait for the GPU and needs the GL
 * context to be current.
 */
#include "editor/render/atlas.h"

#include "platform/gl/texture.h"

namespace {

struct Texel {
    uint8_t r, g, b, ink;
};

std::vector<Texel> ReadTexels(const MyFont& atlas, int x, int y, int width, int height) {
    std::vector<Texel> texels(static_cast<size_t>(width) * height);
    glGetTextureSubImage(atlas.texture, 0, x, y, 0, width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         texels.size() * sizeof(Texel), texels.data());
    return texels;
}

}  // namespace

std::vector<uint8_t> ReadAtlasInk(const MyFont& atlas) {
    if (!atlas.texture) return {};
    std::vector<uint8_t> ink;
    for (const Texel& texel : ReadTexels(atlas, 0, 0, atlas.width, atlas.height)) ink.push_back(texel.ink);
    return ink;
}

void ToggleAtlasPixel(const MyFont& atlas, int x, int y) {
    // Ink is the alpha byte, and it is mirrored, not switched: 255 becomes 0, and 200 becomes 55.
    const uint8_t ink = UINT8_MAX - ReadTexels(atlas, x, y, 1, 1).front().ink;
    const Texel toggled = {UINT8_MAX, UINT8_MAX, UINT8_MAX, ink};
    UploadTexels(atlas.texture, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &toggled);
}
