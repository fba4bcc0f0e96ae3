/*
 * Loads the interface's font into ImGui's atlas, but only once the bytes pass a check that each
 * table lies within the file, because stb_truetype does no bounds checks of its own. A file that
 * is absent or fails the check is passed over, and Build then falls back on ImGui's built-in font.
 */
#include "editor/panels/internal/ui_font.h"

#include <imgui.h>
#include <stb_truetype.h>

#include "base/bytes.h"
#include "base/file.h"

namespace {

constexpr char kFontPath[] = "./fonts/Roboto-Medium.ttf";
constexpr float kFontPixels = 16;
constexpr ImWchar kCharacterRanges[] = {0x0020, 0x03FF, 0};

/// Whether the file opens with a TrueType table directory, and holds all of each table.
bool HasWholeTables(std::span<const uint8_t> file) {
    constexpr uint32_t kTrueTypeVersion = 0x00010000;
    constexpr size_t kSearchHintBytes = 6, kTagAndChecksumBytes = 8;
    ByteReader in = {file};
    if (ReadU32BE(in) != kTrueTypeVersion) return false;
    const int tables = ReadU16BE(in);
    ReadBytes(in, kSearchHintBytes);
    for (int i = 0; i < tables; ++i) {
        ReadBytes(in, kTagAndChecksumBytes);
        // Kept in 64 bits so that the sum cannot wrap: an offset of 0xFFFFFFF0 with a length of
        // 0x20 would come to 0x10 in 32 bits and pass.
        const uint64_t offset = ReadU32BE(in);
        if (offset + ReadU32BE(in) > file.size()) return false;
    }
    return !in.failed;
}

bool IsUsableFont(std::span<const uint8_t> file) {
    stbtt_fontinfo info;
    return HasWholeTables(file) && stbtt_InitFont(&info, file.data(), 0) && stbtt_FindGlyphIndex(&info, '?');
}

}  // namespace

void LoadUiFont() {
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    if (auto file = ReadFile(kFontPath); file && IsUsableFont(*file)) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // It takes a copy.
        fonts.AddFontFromMemoryTTF(file->data(), file->size(), kFontPixels, &config, kCharacterRanges);
    }
    fonts.Build();
}
