// The header block of an HTTP request or answer, parsed a byte at a time so that chunks may end anywhere.
#include "net/network.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace {

/// Bounds the memory that a peer can claim with one line.
constexpr size_t kMaxFieldLength = 65'536;

/// How much of CR LF CR LF has just been seen.
enum class LineEnd { kNone, kCr, kCrLf, kCrLfCr };

/// Where in a line the next byte belongs.
enum class Field { kFirstLine, kName, kSpaceAfterColon, kValue };

struct HeaderParser {
    HttpHeaderFn cb;
    void* cookie;
    LineEnd line_end = LineEnd::kNone;
    Field field = Field::kFirstLine;
    std::string name;
    std::string value;
};

LineEnd AfterCr(LineEnd before) {
    if (before == LineEnd::kNone) return LineEnd::kCr;
    return before == LineEnd::kCrLf ? LineEnd::kCrLfCr : LineEnd::kNone;
}

int EndLine(HeaderParser& parser) {
    int result = 0;
    if (parser.field == Field::kFirstLine) result = parser.cb(nullptr, parser.value.c_str(), parser.cookie);
    if (parser.field == Field::kValue) result = parser.cb(parser.name.c_str(), parser.value.c_str(), parser.cookie);
    parser.line_end = LineEnd::kCrLf;
    parser.field = Field::kName;
    parser.name.clear();
    parser.value.clear();
    return result;
}

/// Takes any byte but the one that ends the block. A negative result ends the read.
int ParseByte(HeaderParser& parser, char byte) {
    if (parser.field == Field::kSpaceAfterColon) {
        parser.field = Field::kValue;
        return byte == ' ' ? 0 : kHttpSyntaxError;
    }
    if (byte == '\r') {
        parser.line_end = AfterCr(parser.line_end);
        return 0;
    }
    if (byte == '\n') return parser.line_end == LineEnd::kCr ? EndLine(parser) : 0;

    parser.line_end = LineEnd::kNone;
    if (parser.field == Field::kName && byte == ':') {
        parser.field = Field::kSpaceAfterColon;
        return 0;
    }
    std::string& text = parser.field == Field::kName ? parser.name : parser.value;
    if (text.size() == kMaxFieldLength) return kHttpSyntaxError;
    text += byte;
    return 0;
}

/// The number of bytes behind the block, a negative failure, or nothing while the block goes on.
std::optional<int> ParseChunk(HeaderParser& parser, std::span<const uint8_t> chunk) {
    for (size_t i = 0; i < chunk.size(); ++i) {
        if (chunk[i] == '\n' && parser.line_end == LineEnd::kCrLfCr) return static_cast<int>(chunk.size() - i - 1);
        if (const int result = ParseByte(parser, static_cast<char>(chunk[i])); result < 0) return result;
    }
    return std::nullopt;
}

}  // namespace

int HTTP_READ(int sock, HttpHeaderFn cb, void* cookie, char* rest) {
    if (rest) rest[0] = '\0';
    HeaderParser parser{.cb = cb, .cookie = cookie};
    std::array<uint8_t, kHttpChunkSize> chunk;
    for (;;) {
        const int received = TCP_READ_SOME(sock, chunk.data(), kHttpChunkSize);
        if (received <= 0) return received;
        const std::optional<int> result = ParseChunk(parser, std::span(chunk).first(received));
        if (!result) continue;
        if (rest && *result > 0) std::memcpy(rest, &chunk[received - *result], *result);
        return *result;
    }
}

int HTTP_PARSE(std::span<const uint8_t> bytes, HttpHeaderFn cb, void* cookie) {
    HeaderParser parser{.cb = cb, .cookie = cookie};
    return ParseChunk(parser, bytes).value_or(0);
}
