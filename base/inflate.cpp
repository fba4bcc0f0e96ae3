#include "base/inflate.h"

#include <libdeflate.h>

namespace {
/// The best that deflate can do is a match of 258 bytes for every two bits.
constexpr size_t kMaxExpansion = 1032;
}  // namespace

std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t size) {
    if (stream.empty() || size / kMaxExpansion > stream.size()) return std::nullopt;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor) return std::nullopt;
    std::vector<uint8_t> content(size);
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor, stream.data(), stream.size(), content.data(), size, nullptr);
    libdeflate_free_decompressor(decompressor);
    if (result != LIBDEFLATE_SUCCESS) return std::nullopt;
    return content;
}
