#include "server/internal/handshake.h"

#include <array>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "net/base64.h"
#include "net/network.h"
#include "net/sha1.h"

namespace {

constexpr size_t kMaxKeyLength = 63;
/// What RFC 6455 has every server append to the client's key.
constexpr std::string_view kKeySuffix = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
/// The header callback's result for a line that fails its check or comes twice.
constexpr int kRefused = -3;

/// The lines that are checked.
enum Line : unsigned {
    kRequestLine = 1,
    kVersion = 2,
    kKey = 4,
    kUpgrade = 8,
    kConnection = 0x10,
    kContentLength = 0x20,
};
constexpr unsigned kRequiredLines = kRequestLine | kVersion | kKey | kUpgrade | kConnection;

struct Request {
    unsigned seen = 0;  ///< A set of Line.
    std::string key;
};

/// Whether `list`, whose items are separated by a comma and one space, holds "Upgrade".
bool ListsUpgrade(std::string_view list) {
    constexpr std::string_view kSeparator = ", ";
    for (;;) {
        const std::string_view item = list.substr(0, list.find(','));
        if (item == "Upgrade") return true;
        list.remove_prefix(item.size());
        if (!list.starts_with(kSeparator)) return false;
        list.remove_prefix(kSeparator.size());
    }
}

int Record(Request& request, Line line, bool is_valid) {
    if (!is_valid || (request.seen & line)) return kRefused;
    request.seen |= line;
    return 0;
}

int CheckLine(const char* header_name, const char* header_value, void* cookie) {
    Request& request = *static_cast<Request*>(cookie);
    const std::string_view value = header_value;
    if (!header_name) return Record(request, kRequestLine, value == "GET /ws/y5/ HTTP/1.1");

    const std::string_view name = header_name;
    if (name == "Sec-WebSocket-Version") return Record(request, kVersion, value == "13");
    if (name == "Upgrade") return Record(request, kUpgrade, value == "WebSocket" || value == "websocket");
    if (name == "Connection") return Record(request, kConnection, ListsUpgrade(value));
    if (name == "Content-Length") return Record(request, kContentLength, value == "0");
    if (name == "Sec-WebSocket-Key") {
        request.key = value;
        return Record(request, kKey, value.size() <= kMaxKeyLength);
    }
    return 0;
}

std::string AcceptValue(std::string key) {
    key += kKeySuffix;
    std::array<uint8_t, kSha1DigestSize> digest;
    SHA1(AsBytes(key).data(), key.size(), digest.data());
    std::string value(Base64Length(kSha1DigestSize), '\0');
    Base64Encode(digest.data(), kSha1DigestSize, value.data());
    return value;
}

}  // namespace

bool AcceptUpgrade(int sock) {
    Request request;
    // Bytes behind the request are refused too: a client has nothing to say before it has the answer.
    if (HTTP_READ(sock, CheckLine, &request, nullptr) != 0) return false;
    if ((request.seen & kRequiredLines) != kRequiredLines) return false;

    const std::string answer =
        "HTTP/1.1 101 Switching Protocols\r\n"
        "Upgrade: WebSocket\r\n"
        "Connection: Upgrade\r\n"
        "Sec-WebSocket-Version: 13\r\n"
        "Sec-WebSocket-Accept: " +
        AcceptValue(request.key) + "\r\n\r\n";
    return TCP_WRITE(sock, AsBytes(answer).data(), answer.size()) > 0;
}
