// Base64 (RFC 4648) with the standard alphabet and "=" padding.
#pragma once

#include <cstdint>

constexpr int Base64Length(int byte_count) { return (byte_count + 2) / 3 * 4; }

/// Writes Base64Length(len) characters, without a terminating zero, and returns their number.
int Base64Encode(const uint8_t* data, int len, char* out);
