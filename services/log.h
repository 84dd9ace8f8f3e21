// The framework log: one-line façade over the engine log that marks each line
// with a fixed prefix naming the framework and the severity ("[Rovane] ",
// "[Rovane Warnning] ", "[Rovane Error] ") and writes it at the matching
// engine level. No state, no lock of its own: any thread that may write the
// engine log may call it. Messages are texts, numbers, booleans, none
// (nullptr, an empty text) or caught exceptions (their full text).
#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/format.h"

namespace rovane::services {

struct Log {
    static constexpr std::string_view PRINT_PREFIX = "[Rovane] ";
    static constexpr std::string_view WARNING_PREFIX = "[Rovane Warnning] ";
    static constexpr std::string_view ERROR_PREFIX = "[Rovane Error] ";

    static void Print(std::string_view message);
    static void PrintWarning(std::string_view message);
    static void PrintError(std::string_view message);

    // Literal texts; a null pointer is "none" and writes the bare prefix.
    static void Print(const char* message) { Print(TextOf(message)); }
    static void PrintWarning(const char* message) { PrintWarning(TextOf(message)); }
    static void PrintError(const char* message) { PrintError(TextOf(message)); }
    static void Print(const std::string& message) { Print(std::string_view(message)); }
    static void PrintWarning(const std::string& message) { PrintWarning(std::string_view(message)); }
    static void PrintError(const std::string& message) { PrintError(std::string_view(message)); }

    static void Print(std::nullptr_t) { Print(std::string_view()); }
    static void PrintWarning(std::nullptr_t) { PrintWarning(std::string_view()); }
    static void PrintError(std::nullptr_t) { PrintError(std::string_view()); }

    // A caught failure: its message (base::ExceptionText), on one entry.
    static void Print(const std::exception& error) { Print(TextOf(error)); }
    static void PrintWarning(const std::exception& error) { PrintWarning(TextOf(error)); }
    static void PrintError(const std::exception& error) { PrintError(TextOf(error)); }
    // The exception held by `error`, when it is a std::exception; otherwise a generic text.
    static void PrintError(const std::exception_ptr& error) { PrintError(TextOf(error)); }

    // Numbers, booleans and enumerations through their text form ("True", "-5", "0.1").
    template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) static void Print(T value) {
        Print(base::Format("{0}", value));
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) static void PrintWarning(T value) {
        PrintWarning(base::Format("{0}", value));
    }
    template <typename T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) static void PrintError(T value) {
        PrintError(base::Format("{0}", value));
    }

    static std::string TextOf(const char* message) { return message ? std::string(message) : std::string(); }
    static std::string TextOf(const std::exception& error);
    static std::string TextOf(const std::exception_ptr& error);
};

}  // namespace rovane::services
