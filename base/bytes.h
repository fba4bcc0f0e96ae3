// Every byte that comes from a file or a peer passes through a ByteReader, and every byte that goes to one is put
// together in a ByteWriter.
//
// Read a whole record, then test `failed` once before using it. Check a count against `rest` before allocating.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "numbers are copied to and from little-endian formats");

struct ByteReader {
    std::span<const uint8_t> rest;
    bool failed = false;  ///< Set by the first overrun; from then on reads give zero or nothing.
};

inline std::span<const uint8_t> ReadBytes(ByteReader& in, size_t count) {
    if (count > in.rest.size()) in.failed = true;
    if (in.failed) return {};
    const auto bytes = in.rest.first(count);
    in.rest = in.rest.subspan(count);
    return bytes;
}

/// Reads a little-endian number, or a std::array or padding-free struct of them.
template <typename T>
T ReadLE(ByteReader& in) {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    const auto bytes = ReadBytes(in, sizeof(T));
    if (!in.failed) std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

inline uint8_t ReadU8(ByteReader& in) { return ReadLE<uint8_t>(in); }
inline uint16_t ReadU16LE(ByteReader& in) { return ReadLE<uint16_t>(in); }
inline uint32_t ReadU32LE(ByteReader& in) { return ReadLE<uint32_t>(in); }
inline int32_t ReadI32LE(ByteReader& in) { return ReadLE<int32_t>(in); }
inline float ReadF32LE(ByteReader& in) { return ReadLE<float>(in); }
inline uint16_t ReadU16BE(ByteReader& in) { return __builtin_bswap16(ReadU16LE(in)); }
inline uint32_t ReadU32BE(ByteReader& in) { return __builtin_bswap32(ReadU32LE(in)); }
inline uint64_t ReadU64BE(ByteReader& in) { return __builtin_bswap64(ReadLE<uint64_t>(in)); }

/// The bytes written so far.
using ByteWriter = std::vector<uint8_t>;

inline void WriteBytes(ByteWriter& out, std::span<const uint8_t> bytes) {
    const size_t start = out.size();
    out.resize(start + bytes.size());
    if (!bytes.empty()) std::memcpy(out.data() + start, bytes.data(), bytes.size());
}

/// Writes a little-endian number, or a std::array or padding-free struct of them.
template <typename T>
void WriteLE(ByteWriter& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    WriteBytes(out, {reinterpret_cast<const uint8_t*>(&value), sizeof(T)});
}

inline void WriteU8(ByteWriter& out, uint8_t value) { out.push_back(value); }
inline void WriteU16LE(ByteWriter& out, uint16_t value) { WriteLE(out, value); }
inline void WriteU32LE(ByteWriter& out, uint32_t value) { WriteLE(out, value); }
inline void WriteI32LE(ByteWriter& out, int32_t value) { WriteLE(out, value); }
inline void WriteF32LE(ByteWriter& out, float value) { WriteLE(out, value); }
inline void WriteU16BE(ByteWriter& out, uint16_t value) { WriteLE(out, __builtin_bswap16(value)); }
inline void WriteU32BE(ByteWriter& out, uint32_t value) { WriteLE(out, __builtin_bswap32(value)); }
inline void WriteU64BE(ByteWriter& out, uint64_t value) { WriteLE(out, __builtin_bswap64(value)); }

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
