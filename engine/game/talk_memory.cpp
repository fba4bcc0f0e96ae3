// The file of the talk memory: for each slot all 256 bytes of its text, then its length as an int32.
#include <algorithm>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "engine/game/game.h"
#include "engine/host/host.h"

namespace {

static_assert(sizeof(TalkMemory) == 260, "a slot is stored as it lies in memory");

bool CanBeSaid(const TalkMemory& phrase) {
    if (phrase.len < 0 || phrase.len > TalkBox::kCapacity) return false;
    const TalkBox box = MakeTalkBox({phrase.text.data(), static_cast<size_t>(phrase.len)});
    return box.Reflow(nullptr, nullptr) != TalkBox::kTooManyRows;
}

}  // namespace

void DecodeTalkMemory(std::span<const uint8_t> file, std::span<TalkMemory> slots) {
    // A file that is cut short counts as far as it goes.
    const size_t full_size = slots.size_bytes();
    std::vector<uint8_t> padded(file.begin(), file.begin() + std::min(file.size(), full_size));
    padded.resize(full_size);

    ByteReader in = {padded};
    for (TalkMemory& phrase : slots) {
        phrase = ReadLE<TalkMemory>(in);
        if (!CanBeSaid(phrase)) phrase.len = 0;
    }
}

void ReadConf(Game* game) {
    // Whatever lies beyond the slots is never looked at, so it is not read either.
    const size_t slots_size = std::span(game->talk_mem).size_bytes();
    if (const auto file = ReadFileStart(GetConfPath(), slots_size)) DecodeTalkMemory(*file, game->talk_mem);
}

void WriteConf(const Game* game) {
    ByteWriter out;
    WriteLE(out, game->talk_mem);
    // If this fails the phrases still last for this run, and the game has no place to complain.
    std::ignore = ReplaceFile(GetConfPath(), out);
    SyncConf();
}
