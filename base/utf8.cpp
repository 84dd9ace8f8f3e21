/*
 * Checks, repairs, counts, compares and decodes UTF-8 text held in byte strings. IsValidUtf8 and
 * SanitizeUtf8 share SequenceLength, so they agree on what is well-formed. CodePointCount and
 * NextCodePoint don't verify that and rely on text that is. Case folding and trimming touch only
 * ASCII bytes, which never occur inside a multi-byte sequence.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace rovane::base {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when the bytes
// there start an ill-formed one; `invalidLength` is then the maximal subpart.
size_t SequenceLength(std::string_view s, size_t i, size_t& invalidLength) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    invalidLength = 1;
    if (b0 < 0x80) return 1;
    size_t need;
    // Only the second byte can have a narrower range: after E0 or F0 it rules out overlong forms,
    // after ED the surrogates, after F4 values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        need = 2;
    else if (b0 == 0xE0)
        need = 3, lo = 0xA0;
    else if (b0 == 0xED)
        need = 3, hi = 0x9F;
    else if (b0 >= 0xE1 && b0 <= 0xEF)
        need = 3;
    else if (b0 == 0xF0)
        need = 4, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3)
        need = 4;
    else if (b0 == 0xF4)
        need = 4, hi = 0x8F;
    else
        return 0;
    for (size_t k = 1; k < need; ++k) {
        if (i + k >= s.size()) return 0;
        unsigned char b = byte(i + k);
        unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) return 0;
        // For E2 82 41 the second byte fits and the third doesn't, so the result is 0 with a
        // subpart of 2, and 41 is then read as a letter of its own.
        invalidLength = k + 1;
    }
    return need;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    // Names and hashes are mostly ASCII: eight bytes at a time until the first non-ASCII byte.
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        // The mask tests the top bit of each byte. On a hit `i` stays at the start of this word, a
        // sequence boundary since everything before it is ASCII, and the loop below takes over.
        if (word & 0x8080808080808080ull) break;
    }
    size_t invalid;
    while (i < text.size()) {
        size_t n = SequenceLength(text, i, invalid);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t invalid;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = SequenceLength(bytes, i, invalid);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // `invalid` is at least 1 here, so the loop always advances.
            i += invalid;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

size_t CodePointCount(std::string_view text) {
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx, so counting the others counts sequences: C3 A9
    // counts as one.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view Trim(std::string_view text) {
    const char* space = " \t\r\n";
    auto begin = text.find_first_not_of(space);
    // Blank or empty text ends here, so the search from the back is sure to find a character.
    if (begin == std::string_view::npos) return {};
    auto end = text.find_last_not_of(space);
    return text.substr(begin, end - begin + 1);
}

// `at` must be less than the text's size. A stray continuation byte or a cut-off sequence gives
// the byte's own value and length 1, so a caller adding the length always advances.
std::pair<char32_t, size_t> NextCodePoint(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    if (at + length > text.size()) length = 1;
    if (length == 1) return {lead, 1};
    // The mask keeps the payload bits of the lead byte. E2 82 AC has length 3, so the mask is 0F
    // and the value grows from 2 to 82 to 20AC.
    char32_t value = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return {value, length};
}

}  // namespace rovane::base
