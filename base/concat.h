// Concat: a text made of pieces (texts and whole numbers) by appending, for
// lines written once per record or per piece of a transfer, where composite
// formatting (format.h) would cost more than the work the line reports.
// Numbers print in decimal, as "{0}" prints them. Pure; any thread.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace rovane::base {

namespace detail {

template <typename T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;

inline size_t PieceSize(std::string_view text) {
    return text.size();
}
template <WholeNumber T>
size_t PieceSize(T) {
    return 20;
}

inline void AppendPiece(std::string& text, std::string_view piece) {
    text.append(piece);
}
template <WholeNumber T>
void AppendPiece(std::string& text, T number) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, result.ptr);
}

}  // namespace detail

template <typename... Pieces>
std::string Concat(const Pieces&... pieces) {
    std::string text;
    text.reserve((detail::PieceSize(pieces) + ... + 0));
    (detail::AppendPiece(text, pieces), ...);
    return text;
}

}  // namespace rovane::base
