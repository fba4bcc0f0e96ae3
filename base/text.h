// Text that somebody else chose, made safe to show.
#pragma once

#include <string>
#include <string_view>

/// `text` with nothing in it that could drive a terminal: a line break becomes a space, and every other byte
/// outside printable ASCII a '?'.
inline std::string Printable(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        if (c == '\n')
            c = ' ';
        else if (c < ' ' || c > '~')
            c = '?';
    }
    return safe;
}
