// SHA-1 (FIPS 180-1), as the WebSocket handshake asks for it. It protects nothing.
//
// Call SHA1 for bytes that are all at hand; otherwise SHA1Init, SHA1Update for each piece, and SHA1Final.
#pragma once

#include <array>
#include <cstdint>

constexpr int kSha1DigestSize = 20;
constexpr int kSha1BlockSize = 64;

struct Sha1Context {
    std::array<uint32_t, 5> state;
    uint64_t length;                            ///< Bytes taken so far.
    std::array<uint8_t, kSha1BlockSize> block;  ///< Its first `length` % kSha1BlockSize bytes wait for the rest.
};

void SHA1(const uint8_t* data, uint32_t len, uint8_t digest[kSha1DigestSize]);

void SHA1Init(Sha1Context& context);
void SHA1Update(Sha1Context& context, const uint8_t* data, uint32_t len);
/// Uses `context` up: it needs SHA1Init again.
void SHA1Final(Sha1Context& context, uint8_t digest[kSha1DigestSize]);
/// Mixes one block into `state`.
void SHA1Transform(std::array<uint32_t, 5>& state, const std::array<uint8_t, kSha1BlockSize>& block);
