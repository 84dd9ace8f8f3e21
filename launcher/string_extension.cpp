#include "launcher/string_extension.h"

#include <limits>
#include <optional>
#include <type_traits>

namespace rovane::launcher {
namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The value of an optionally signed decimal integer that lies in [minimum,
// maximum]; absent otherwise. "-0" is zero, also for unsigned types.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulated as a magnitude in 64 bits with overflow checks.
    const uint64_t maximum = static_cast<uint64_t>(std::numeric_limits<T>::max());
    const uint64_t limit = !negative ? maximum : (std::is_signed_v<T> ? maximum + 1 : 0);
    uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (digit > limit || magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<T>(magnitude);
    if (magnitude == 0) return T{0};
    // magnitude - 1 fits the signed type even for its minimum.
    return static_cast<T>(-static_cast<int64_t>(magnitude - 1) - 1);
}

}  // namespace

int32_t StringExtension::IntValue(std::string_view s) {
    return ParseDecimal<int32_t>(s).value_or(0);
}

uint32_t StringExtension::UIntValue(std::string_view s) {
    return ParseDecimal<uint32_t>(s).value_or(0);
}

int64_t StringExtension::Int64Value(std::string_view s) {
    return ParseDecimal<int64_t>(s).value_or(0);
}

}  // namespace rovane::launcher
