// Raw deflate streams (RFC 1951), as they lie inside sprite files and PNG images.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// The content of `stream`, which must be exactly `size` bytes long; bytes behind the stream's end are ignored.
/// `size` may come from outside: one that the stream is too short to produce is refused before any allocation.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t size);
