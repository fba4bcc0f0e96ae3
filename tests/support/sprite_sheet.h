// Sprite files for tests, made from rows of text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct SheetLayer {
    std::vector<std::string> rows;  ///< From the top. What is left out is a space; a '~' is left unpainted.
    std::array<uint8_t, 3> fg = {255, 255, 255};
    std::array<uint8_t, 3> bk = {0, 0, 0};  ///< In the first layer, the colour that counts as transparent.
};

/// What a sprite file holds inside its wrapper.
std::vector<uint8_t> SheetContent(int width, int height, const std::vector<SheetLayer>& layers);
std::vector<uint8_t> Gzip(std::span<const uint8_t> content);

/// A whole sprite file of red '#' on blue with height digit 0, cut into frames as the rows of `layout` say.
std::vector<uint8_t> PlainSpriteFile(int width, int height, const std::vector<std::string>& layout = {});
