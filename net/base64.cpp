/*
 * Turns every three bytes into four characters of six bits each, and fills up a shorter last group
 * with "=".
 */
#include "net/base64.h"

#include <algorithm>
#include <string_view>

int Base64Encode(const uint8_t* data, int len, char* out) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    int written = 0;
    for (int start = 0; start < len; start += 3) {
        const int byte_count = std::min(3, len - start);
        uint32_t group = 0;
        for (int i = 0; i < 3; ++i) group = group << 8 | (i < byte_count ? data[start + i] : 0);
        // A group of n bytes yields n + 1 characters, so the single byte 0x4D becomes "TQ==".
        for (int i = 0; i < 4; ++i)
            out[written++] = i <= byte_count ? kAlphabet[(group >> 6 * (3 - i)) % kAlphabet.size()] : '=';
    }
    return written;
}
