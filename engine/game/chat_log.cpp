// The record of what was said, on standard output.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "engine/game/talk_box.h"

void ChatLog(const char* format, ...) {
    va_list arguments, again;
    va_start(arguments, format);
    va_copy(again, arguments);
    // The first call only measures and uses up its argument list, hence the copy. A failure
    // returns a negative length, which becomes an empty line.
    std::string line(std::max(0, std::vsnprintf(nullptr, 0, format, arguments)), '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, again);
    va_end(again);
    va_end(arguments);

    // The final newline bypasses Printable and is added back afterwards.
    const bool ends_line = line.ends_with('\n');
    if (ends_line) line.pop_back();
    std::printf("%s%s", Printable(line).c_str(), ends_line ? "\n" : "");
    std::fflush(stdout);
}
