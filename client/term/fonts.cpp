// The table of font atlases.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "client/term/term.h"
#include "platform/gl/texture.h"

// The first `fonts_loaded` entries are in use, smallest area first, and the rest are zero.
std::array<MyFont, kMaxFonts> font;
int fonts_loaded = 0;

namespace {

// With fewer texels than glyphs along a side, a cell would be 0 pixels wide or high.
bool IsUsableAtlasSize(int w, int h) {
    GLint largest_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest_side);
    return std::min(w, h) >= kAtlasGlyphsPerSide && std::max(w, h) <= largest_side;
}

GLuint CreateAtlasTexture(int w, int h, const uint32_t* texels) {
    // What is sampled beyond the atlas's edge gets this transparent white instead of a repeat of
    // the edge texels.
    constexpr float kNoInk[] = {1, 1, 1, 0};
    const GLuint texture = CreateTexture2D(GL_RGBA8, w, h, GL_CLAMP_TO_BORDER);
    glTextureParameterfv(texture, GL_TEXTURE_BORDER_COLOR, kNoInk);
    UploadTexels(texture, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return texture;
}

}  // namespace

// `dir` is the folder that LoadFonts passes along, needed here because `name` comes without it.
bool MyFont::Scan(VYK_DirItem kind, const char* name, void* dir) {
    const std::string folder = static_cast<const char*>(dir);
    if (kind == VYK_FILE) vykLoadImage((folder + "/" + name).c_str(), nullptr, Load);
    return true;
}

void MyFont::Load(void*, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size, const void* palette) {
    // Once the table is full, further images are passed over in the order in which the folder
    // lists them, whatever their size.
    if (fonts_loaded == kMaxFonts || !IsUsableAtlasSize(w, h)) return;
    constexpr uint8_t kInk[] = {255, 255, 255};
    std::vector<uint32_t> texels(static_cast<size_t>(w) * h);
    ConvertLuminance_UI32_LLZZYYXX(texels.data(), kInk, format, w, h, pixels, pal_size, palette);

    font[fonts_loaded++] = {w, h, CreateAtlasTexture(w, h, texels.data())};
    // Sorting after each load keeps the table in order throughout. Atlases of equal area stay in
    // loading order.
    std::stable_sort(font.begin(), font.begin() + fonts_loaded, Sort);
}

bool MyFont::Sort(const MyFont& a, const MyFont& b) {
    // Multiplied in 64 bits, as 65536 x 65536 overflows an int. An atlas of 128 x 256 (32768)
    // comes before one of 256 x 256 (65536).
    return int64_t{a.width} * a.height < int64_t{b.width} * b.height;
}

void MyFont::Free() {
    for (const MyFont& atlas : std::span(font).first(fonts_loaded)) glDeleteTextures(1, &atlas.texture);
    font = {};
    fonts_loaded = 0;
}

MyFont* GetFontArr() { return font.data(); }

void LoadFonts() {
    // Drops the atlases of an earlier call, so that loading again replaces the table instead of
    // adding to it.
    MyFont::Free();
    char folder[] = "./fonts";
    vykListDir(folder, MyFont::Scan, folder);
}
