// UTF-8 and text helpers shared by every layer. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rovane::base {

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values
// above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// `bytes` decoded as UTF-8 with every ill-formed sequence replaced by U+FFFD
// (one replacement per maximal invalid subpart, as .NET and the Unicode
// standard recommend).
std::string SanitizeUtf8(std::string_view bytes);

// The code point that starts at byte `at` of `text` (which must be inside
// it) and its length in bytes; a byte that starts no complete sequence is
// taken as a code point of its own value, 1 byte long. For drawing and
// measuring text, which must not stop at a stray byte.
std::pair<char32_t, size_t> NextCodePoint(std::string_view text, size_t at);

// Number of code points in well-formed UTF-8 text.
size_t CodePointCount(std::string_view text);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);  // ordinal, ASCII letters folded
std::string ToLowerAscii(std::string_view text);
// `text` without leading and trailing blanks (space, tab, CR, LF); a view into it.
std::string_view Trim(std::string_view text);

}  // namespace rovane::base
