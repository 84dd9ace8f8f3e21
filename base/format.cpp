#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace rovane::base {
namespace {

std::string ShortestText(double value, bool isFloat) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // to_chars without a precision gives the fewest digits that read back to the same value of
    // that type. The cast back to float matters: 0.1f prints as 0.1, but as a double it would
    // print as 0.10000000149011612.
    auto result = isFloat ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                          : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The buffer fits the longest case: 309 digits before the point, 99 decimals (the most Precision
// allows), the point and a sign make 410 characters. The sign goes only when nothing but zeros
// follows: -0.001 with two decimals becomes 0.00, while -0.01 keeps its sign.
std::string FixedText(double value, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    // .NET never prints a negative zero ("-0.00").
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// Reads the number after the letter: "f2" gives 2, and "f" alone gives the fallback. Everything
// after the letter must be a number from 0 to 99, so "f2x" throws.
int Precision(std::string_view specifier, int fallback) {
    if (specifier.size() <= 1) return fallback;
    int value = 0;
    auto [ptr, ec] = std::from_chars(specifier.data() + 1, specifier.data() + specifier.size(), value);
    if (ec != std::errc() || ptr != specifier.data() + specifier.size() || value < 0 || value > 99)
        throw std::invalid_argument("bad format specifier: " + std::string(specifier));
    return value;
}

std::string Grouped(std::string_view digits) {
    std::string grouped;
    if (!digits.empty() && digits[0] == '-') {
        grouped += '-';
        digits.remove_prefix(1);
    }
    // Without a point, find returns npos and min turns that into the length, so every digit counts
    // as part of the whole number.
    const size_t dot = std::min(digits.find('.'), digits.size());
    // Appended digit by digit (no insertions into the middle of a text).
    for (size_t i = 0; i < dot; ++i) {
        // A comma goes before a digit when the count of whole digits still to come, this one
        // included, is a multiple of three. For 1234567.5 `dot` is 7, so commas fall at i = 1 and
        // i = 4, giving 1,234,567.5.
        if (i > 0 && (dot - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    grouped += digits.substr(dot);
    return grouped;
}

std::string NumberText(double value, bool isFloat, bool isIntegral, std::string_view specifier) {
    if (specifier.empty() || specifier == "G" || specifier == "g") {
        return isIntegral ? FixedText(value, 0) : ShortestText(value, isFloat);
    }
    char kind = specifier[0];
    switch (kind) {
        case 'f':
        case 'F':
            return FixedText(value, Precision(specifier, 2));
        case 'n':
        case 'N':
            return Grouped(FixedText(value, Precision(specifier, 2)));
        case 'p':
        case 'P':
            return FixedText(value * 100.0, Precision(specifier, 2)) + " %";
        case 'e':
        case 'E': {
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, kind == 'e' ? "%.*e" : "%.*E", Precision(specifier, 6),
                          value);
            return buffer;
        }
        default:
            throw std::invalid_argument("bad format specifier: " + std::string(specifier));
    }
}

template <typename Int>
std::string IntegerText(Int value, std::string_view specifier) {
    if (specifier.empty() || specifier == "G" || specifier == "g") return std::to_string(value);
    char kind = specifier[0];
    if (kind == 'd' || kind == 'D') {
        std::string digits = std::to_string(value);
        bool negative = !digits.empty() && digits[0] == '-';
        // The sign is taken off before padding, so the width counts digits only and zeros land
        // after the sign: -5 with "d3" becomes -005.
        if (negative) digits.erase(0, 1);
        size_t width = static_cast<size_t>(Precision(specifier, 0));
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return negative ? "-" + digits : digits;
    }
    if (kind == 'x' || kind == 'X') {
        char buffer[32];
        // The number in the specifier is the least width, filled with zeros: 255 with "x4" prints
        // as 00ff.
        std::snprintf(buffer, sizeof buffer, kind == 'x' ? "%0*llx" : "%0*llX", Precision(specifier, 0),
                      static_cast<unsigned long long>(value));
        return buffer;
    }
    return NumberText(static_cast<double>(value), false, true, specifier);
}

}  // namespace

std::string FormatArg::Render(std::string_view specifier) const {
    return std::visit(
        [&](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>)
                return value;
            else if constexpr (std::is_same_v<T, bool>)
                return value ? "True" : "False";
            else if constexpr (std::is_same_v<T, float>)
                return NumberText(value, true, false, specifier);
            else if constexpr (std::is_same_v<T, double>)
                return NumberText(value, false, false, specifier);
            else
                return IntegerText(value, specifier);
        },
        _value);
}

std::string FormatList(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw std::invalid_argument("unbalanced '}' in format");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) throw std::invalid_argument("unbalanced '{' in format");
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view specifier;
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            std::string_view width = item.substr(comma + 1);
            while (!width.empty() && width.front() == ' ') width.remove_prefix(1);
            auto [p, ec] = std::from_chars(width.data(), width.data() + width.size(), alignment);
            if (ec != std::errc()) throw std::invalid_argument("bad alignment in format");
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        size_t index = 0;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (ec != std::errc() || p != item.data() + item.size() || item.empty())
            throw std::invalid_argument("bad argument index in format");
        if (index >= args.size()) throw std::invalid_argument("format argument index out of range");
        std::string text = args[index].Render(specifier);
        size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            if (alignment > 0)
                text.insert(0, width - text.size(), ' ');
            else
                text.append(width - text.size(), ' ');
        }
        out += text;
        i = close + 1;
    }
    return out;
}

std::string ToText(float value) {
    return ShortestText(value, true);
}
std::string ToText(double value) {
    return ShortestText(value, false);
}

}  // namespace rovane::base
