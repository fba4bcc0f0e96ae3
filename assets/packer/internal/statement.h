// The grammar that all sources share. A source is a list of statements: a verb, its arguments, then named options.
//
//     put cottage -16 2 turn 30 size 1.2
//
// A line that begins with a number continues the statement before it, and one that begins with '|' is a row of that
// statement. Blank lines and lines that begin with '#' do not count.
//
// A Statement hands out its words from left to right, and stops the packer at one that is missing or of the wrong kind.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/packer/internal/files.h"
#include "base/cell.h"

/// The colour `share` (0..1) of the way from `from` to `to`.
Rgb Blend(const Rgb& from, const Rgb& to, double share);

/// Things that the sources have named.
template <typename T>
using Named = std::map<std::string, T>;

class Statement {
public:
    std::string place;               ///< "file:line".
    std::vector<std::string> words;  ///< At least one. The first of a row is its '|', which counts as taken.

    [[noreturn]] void Fail(const std::string& message) const { ::Fail(place, message); }

    bool HasMore() const { return next_ < words.size(); }
    bool HasNumber() const;
    bool HasRows() const { return !rows_.empty(); }

    /// Takes the next word if it is `keyword`.
    bool Take(std::string_view keyword);
    const std::string& TakeWord();
    /// Names joined by commas.
    std::vector<std::string> TakeList();
    /// A string for each character of the next word.
    std::vector<std::string> TakeLetters();
    int TakeInteger(int min, int max);
    double TakeNumber(double min = -kMaxMagnitude, double max = kMaxMagnitude);
    /// Three levels of the colour cube ("250"), or six hexadecimal digits ("66ff00").
    Rgb TakeColor();
    /// One character of code page 437, or the word "blank".
    uint8_t TakeGlyph() { return Take("blank") ? ' ' : Glyph(TakeWord()); }
    /// At least one.
    std::vector<Statement> TakeRows();

    /// The glyph of code page 437 that shows `letter`.
    uint8_t Glyph(const std::string& letter) const;

    /// `what` says in an error what was looked for.
    template <typename T>
    const T& Find(const Named<T>& table, const std::string& name, const std::string& what) const {
        const auto found = table.find(name);
        if (found == table.end()) Fail("unknown " + what + " '" + name + "'");
        return found->second;
    }
    template <typename T>
    const T& TakeFrom(const Named<T>& table, const std::string& what) {
        return Find(table, TakeWord(), what);
    }
    template <typename T>
    void Define(Named<T>& table, const std::string& name, T value) const {
        if (!table.emplace(name, std::move(value)).second) Fail("'" + name + "' is defined twice");
    }

    /// Fails on the next word, which nobody understood.
    [[noreturn]] void Reject() { Fail("did not expect '" + TakeWord() + "'"); }
    /// Fails unless every word and row has been taken.
    void Finish();

private:
    friend std::vector<Statement> ReadSource(const std::filesystem::path& path);

    /// Far more than any length or angle of a recipe, and small enough that none of their products overflows.
    static constexpr double kMaxMagnitude = 10'000;

    size_t next_ = 0;
    std::vector<Statement> rows_;
};

std::vector<Statement> ReadSource(const std::filesystem::path& path);
