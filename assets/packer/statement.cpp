/*
 * Turns a text source into statements and hands out their words as checked values. ReadSource
 * makes each line that holds words and is no remark a new statement, more words for the last one,
 * or a row of it. A caller then takes words front to back, with next_ marking the first one left,
 * and calls Finish last to report leftovers. Fail must not return, since several methods have no
 * value to give after it.
 */
#include "assets/packer/internal/statement.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <utility>

#include "base/bytes.h"
#include "base/cell.h"
#include "base/cp437.h"
#include "base/numeric.h"

namespace {

/// Whether all of `word` is one number.
template <typename T, typename... Base>
bool Parse(const std::string& word, T& value, Base... base) {
    const char* const end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value, base...);
    return error == std::errc() && stop == end;
}

template <typename T>
T TakeInRange(Statement& statement, T min, T max, const char* kind) {
    const std::string& word = statement.TakeWord();
    // The whole word must parse, so 3.5 is refused as a whole number. NaN parses as a number but
    // fails both comparisons, so it is refused too.
    if (T value{}; Parse(word, value) && value >= min && value <= max) return value;
    std::ostringstream message;
    message << "'" << word << "' is not a " << kind << " from " << min << " to " << max;
    statement.Fail(message.str());
}

bool IsUtf8Continuation(char byte) { return (byte & 0xC0) == 0x80; }

/// Code page 437 has nothing that takes more than three bytes.
std::string Utf8(char16_t c) {
    const auto continuation = [c](int shift) { return static_cast<char>(0x80 | (c >> shift & 0x3F)); };
    if (c < 0x80) return {static_cast<char>(c)};
    if (c < 0x800) return {static_cast<char>(0xC0 | c >> 6), continuation(0)};
    return {static_cast<char>(0xE0 | c >> 12), continuation(6), continuation(0)};
}

}  // namespace

Rgb Blend(const Rgb& from, const Rgb& to, double share) {
    Rgb color;
    // The half makes dropping the fraction round to nearest: 0 to 255 at share 0.25 gives 63.75,
    // then 64.25, then 64.
    for (size_t i = 0; i < color.size(); ++i) color[i] = Saturate<uint8_t>(std::lerp(from[i], to[i], share) + 0.5);
    return color;
}

bool Statement::HasNumber() const {
    // Only the first character counts, so "-x" passes here and fails later, when it is taken as a
    // number.
    return HasMore() && (words[next_].front() == '-' || std::isdigit(static_cast<uint8_t>(words[next_].front())));
}

bool Statement::Take(std::string_view keyword) {
    if (!HasMore() || words[next_] != keyword) return false;
    ++next_;
    return true;
}

const std::string& Statement::TakeWord() {
    if (!HasMore()) Fail("something is missing after '" + words.back() + "'");
    return words[next_++];
}

std::vector<std::string> Statement::TakeList() {
    std::vector<std::string> names;
    std::istringstream in(TakeWord());
    // "a,,b" gives an empty name in the middle, but a comma at the end adds none.
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

std::vector<std::string> Statement::TakeLetters() {
    std::vector<std::string> letters;
    for (const char byte : TakeWord()) {
        // A stray continuation byte at the start still opens a letter, because back() needs one to
        // exist.
        if (letters.empty() || !IsUtf8Continuation(byte)) letters.emplace_back();
        letters.back() += byte;
    }
    return letters;
}

int Statement::TakeInteger(int min, int max) { return TakeInRange(*this, min, max, "whole number"); }

double Statement::TakeNumber(double min, double max) { return TakeInRange(*this, min, max, "number"); }

Rgb Statement::TakeColor() {
    const std::string& word = TakeWord();
    const auto level = [&](size_t i) { return static_cast<uint8_t>((word[i] - '0') * kLevelIntensity); };
    // Three digits are cube levels: 250 becomes 102, 255, 0. Six are hexadecimal, so the length
    // alone decides.
    if (word.size() == 3 && word.find_first_not_of("012345") == word.npos) return {level(0), level(1), level(2)};
    uint32_t rgb = 0;
    if (word.size() != 6 || !Parse(word, rgb, 16)) Fail("'" + word + "' is not a colour such as 250 or 66ff00");
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

std::vector<Statement> Statement::TakeRows() {
    if (!HasRows()) Fail("rows that begin with '|' must follow");
    // Leaves no rows behind, or Finish would reject them.
    return std::exchange(rows_, {});
}

uint8_t Statement::Glyph(const std::string& letter) const {
    // The lowest match wins, so a space gives glyph 0, not 32 or 255.
    for (size_t glyph = 0; glyph < CP437.size(); ++glyph)
        if (Utf8(CP437[glyph]) == letter) return static_cast<uint8_t>(glyph);
    Fail("'" + letter + "' is not a glyph of code page 437");
}

void Statement::Finish() {
    if (HasMore()) Reject();
    if (HasRows()) rows_.front().Fail("did not expect a row");
}

std::vector<Statement> ReadSource(const std::filesystem::path& path) {
    std::istringstream file{std::string(AsText(ReadInput(path)))};
    std::vector<Statement> statements;
    std::string text;
    for (int number = 1; std::getline(file, text); ++number) {
        Statement line;
        line.place = path.string() + ":" + std::to_string(number);
        std::istringstream in(text);
        for (std::string word; in >> word;) line.words.push_back(word);
        if (line.words.empty() || line.words.front().starts_with('#')) continue;

        Statement* const last = statements.empty() ? nullptr : &statements.back();
        // A line that starts with a number continues the last statement: "box 1 2" and then "3 4"
        // read as "box 1 2 3 4". A row needs its "|" as a separate word, which Take consumes, so
        // reading the row starts behind it.
        if (last && line.HasNumber())
            last->words.insert(last->words.end(), line.words.begin(), line.words.end());
        else if (last && line.Take("|"))
            last->rows_.push_back(std::move(line));
        else
            statements.push_back(std::move(line));
    }
    return statements;
}
