// Byte strings as hexadecimal text and back, for tests that compare encodings
// with published byte sequences. Header-only; pure functions.
#pragma once

#include <string>
#include <string_view>

namespace rovane::test_support {

// "08 96 01" with `separator` ' ', "089601" with '\0'.
inline std::string HexText(std::string_view bytes, char separator = ' ') {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty() && separator != '\0') text += separator;
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// The bytes of hexadecimal text; spaces between the digit pairs are ignored.
inline std::string BytesFromHex(std::string_view hex) {
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (value < 0) continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + value));
            high = -1;
        }
    }
    return bytes;
}

}  // namespace rovane::test_support
