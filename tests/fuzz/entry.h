// A fuzz entry is a program that feeds arbitrary bytes to one reader of outside input, and uses what the reader accepts
// as the game would. A crash, a sanitizer's report, a leak, a failed assertion, a hang or a huge allocation is a fault.
//
// Each <entry>_fuzz.cpp defines Fuzz, and opens by saying how its input is laid out. The inputs in inputs/<entry>/ are
// replayed by ./check, and are where a search with tests/fuzz/run starts from.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/bytes.h"

/// Tries one input. It leaves nothing behind that changes what the next one does.
void Fuzz(ByteReader in);

/// The bytes up to the next "\n--\n" or the end. Unlike a length, a mark survives bytes being put in or taken out. They
/// are copied, so that reading past them is noticed.
std::vector<uint8_t> ReadPart(ByteReader& in);

/// `size` bytes of `pattern` over and over, or zeros if it is empty. It lets a short input fill a large table.
std::vector<uint8_t> Repeated(std::span<const uint8_t> pattern, size_t size);

/// Appends a deflate stream that holds `content` as it is, which is quicker than compressing it.
void WriteDeflated(ByteWriter& out, std::span<const uint8_t> content);
