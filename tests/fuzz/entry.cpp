/*
 * Passes libFuzzer's input to Fuzz, and holds the helpers with which entries split, stretch and
 * wrap their bytes.
 */
#include "tests/fuzz/entry.h"

#include <algorithm>
#include <string_view>

/// What libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz({{data, size}});
    return 0;
}

std::vector<uint8_t> ReadPart(ByteReader& in) {
    constexpr std::string_view kMark = "\n--\n";
    const auto part = ReadBytes(in, std::min(AsText(in.rest).find(kMark), in.rest.size()));
    // Whatever is left starts with the mark. Without one, find gives npos, and the part has taken
    // everything.
    if (!in.rest.empty()) ReadBytes(in, kMark.size());
    return {part.begin(), part.end()};
}

std::vector<uint8_t> Repeated(std::span<const uint8_t> pattern, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t at = 0; at < size && !pattern.empty(); at += pattern.size())
        std::copy_n(pattern.begin(), std::min(pattern.size(), size - at), &bytes[at]);
    return bytes;
}

void WriteDeflated(ByteWriter& out, std::span<const uint8_t> content) {
    ByteReader in{content};
    // Empty content still needs one block, marked as the last. 70000 bytes become blocks of 65535
    // and 4465, as a stored block's length has 16 bits.
    do {
        const auto block = ReadBytes(in, std::min<size_t>(in.rest.size(), UINT16_MAX));
        const bool is_last = in.rest.empty();
        WriteU8(out, is_last);
        WriteU16LE(out, block.size());
        WriteU16LE(out, ~block.size());
        WriteBytes(out, block);
    } while (!in.rest.empty());
}
