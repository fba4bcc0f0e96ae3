/*
 * Hashes a stream of bytes in blocks of 64. SHA1Update and the padding in SHA1Final both feed
 * TakeByte, which collects bytes in the context and runs SHA1Transform whenever a block is full.
 * The context carries everything between calls, so the pieces may be cut anywhere, but SHA1Init
 * has to come first.
 */
#include "net/sha1.h"

#include <bit>
#include <cstddef>

namespace {

constexpr int kRounds = 80;
constexpr int kRoundsPerStage = 20;
constexpr int kWordsPerBlock = kSha1BlockSize / 4;
constexpr std::array<uint32_t, 5> kInitialState = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr std::array<uint32_t, 4> kStageConstants = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};

/// The padding is one set bit, then zeros up to the 64-bit length that ends the last block.
constexpr uint8_t kFirstPaddingByte = 0x80;
constexpr int kLengthOffset = kSha1BlockSize - sizeof(uint64_t);

std::array<uint32_t, kRounds> ExpandBlock(const std::array<uint8_t, kSha1BlockSize>& block) {
    std::array<uint32_t, kRounds> w{};
    // Each byte pushes the earlier ones of its word up, which reads the words as big-endian on any
    // host.
    for (int i = 0; i < kSha1BlockSize; ++i) w[i / 4] = w[i / 4] << 8 | block[i];
    for (int t = kWordsPerBlock; t < kRounds; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    return w;
}

// Stages 1 and 3 share the default case and differ only in their constant.
uint32_t StageFunction(int stage, uint32_t b, uint32_t c, uint32_t d) {
    switch (stage) {
        case 0: return (b & c) | (~b & d);
        case 2: return (b & c) | (b & d) | (c & d);
        default: return b ^ c ^ d;
    }
}

void TakeByte(Sha1Context& context, uint8_t byte) {
    context.block[context.length++ % kSha1BlockSize] = byte;
    // `length` already counts the new byte here, so a multiple of 64 means a full block and never
    // an empty one.
    if (context.length % kSha1BlockSize == 0) SHA1Transform(context.state, context.block);
}

}  // namespace

void SHA1Transform(std::array<uint32_t, 5>& state, const std::array<uint8_t, kSha1BlockSize>& block) {
    const std::array<uint32_t, kRounds> w = ExpandBlock(block);
    std::array<uint32_t, 5> mixed = state;
    for (int t = 0; t < kRounds; ++t) {
        const auto [a, b, c, d, e] = mixed;
        const int stage = t / kRoundsPerStage;
        const uint32_t sum = std::rotl(a, 5) + StageFunction(stage, b, c, d) + e + w[t] + kStageConstants[stage];
        mixed = {sum, a, std::rotl(b, 30), c, d};
    }
    for (size_t i = 0; i < state.size(); ++i) state[i] += mixed[i];
}

void SHA1Init(Sha1Context& context) { context = {.state = kInitialState}; }

void SHA1Update(Sha1Context& context, const uint8_t* data, uint32_t len) {
    for (uint32_t i = 0; i < len; ++i) TakeByte(context, data[i]);
}

void SHA1Final(Sha1Context& context, uint8_t digest[kSha1DigestSize]) {
    // Taken before the padding, because TakeByte adds the padding bytes to `length` too.
    const uint64_t bit_count = context.length * 8;
    // With 55 bytes in the block this one makes 56 and no zeros follow. With 60 it makes 61, so 3
    // zeros finish that block and 56 more lead up to the length in the next.
    TakeByte(context, kFirstPaddingByte);
    while (context.length % kSha1BlockSize != kLengthOffset) TakeByte(context, 0);
    for (int shift = 56; shift >= 0; shift -= 8) TakeByte(context, static_cast<uint8_t>(bit_count >> shift));
    for (int i = 0; i < kSha1DigestSize; ++i) digest[i] = static_cast<uint8_t>(context.state[i / 4] >> 8 * (3 - i % 4));
}

void SHA1(const uint8_t* data, uint32_t len, uint8_t digest[kSha1DigestSize]) {
    Sha1Context context;
    SHA1Init(context);
    SHA1Update(context, data, len);
    SHA1Final(context, digest);
}
