// .NET-style composite formatting: "{0}/{1}", "{0:f2}", "{0,5}", and "{{" / "}}"
// for literal braces. Every message text of the system goes through Format so
// that numbers print the way the texts expect (floats shortest round-trip,
// "True"/"False" for booleans). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace rovane::base {

// One argument of a composite format: a text or a number kept in its own width
// (a float prints differently from a double).
class FormatArg {
  public:
    FormatArg(std::string_view text) : _value(std::string(text)) {}
    FormatArg(const std::string& text) : _value(text) {}
    FormatArg(const char* text) : _value(std::string(text ? text : "")) {}
    FormatArg(bool value) : _value(value) {}
    FormatArg(float value) : _value(value) {}
    FormatArg(double value) : _value(value) {}
    template <
        typename T,
        std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>, int> = 0>
    FormatArg(T value) : _value(static_cast<int64_t>(value)) {}
    template <
        typename T,
        std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>, int> = 0>
    FormatArg(T value) : _value(static_cast<uint64_t>(value)) {}
    template <typename E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
    FormatArg(E value) : _value(static_cast<int64_t>(value)) {}

    // The argument under a format specifier such as "f2", "d", "x8" or "" (default).
    std::string Render(std::string_view specifier) const;

  private:
    std::variant<std::string, bool, float, double, int64_t, uint64_t> _value;
};

// Formats `format` with positional arguments. A malformed format (unbalanced
// brace, index out of range) throws std::invalid_argument, as .NET's FormatException.
std::string FormatList(std::string_view format, const std::vector<FormatArg>& args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    return FormatList(format, std::vector<FormatArg>{FormatArg(args)...});
}

// Text form of single values, as composite formatting prints them.
std::string ToText(float value);
std::string ToText(double value);

}  // namespace rovane::base
