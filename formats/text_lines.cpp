/*
 * Scans text byte by byte, handing out views into the caller's text rather than copies.
 */
#include "formats/text_lines.h"

namespace rovane::formats::detail {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // "a\n" gives one line, not a second empty one; "a\n\n" gives "a" and "".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool FitsOnALine(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return false;
    return !text.empty();
}

}  // namespace rovane::formats::detail
