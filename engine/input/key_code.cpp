#include "engine/input/key_code.h"

#include <array>

namespace rovane::engine {

namespace {

struct NamedKey {
    KeyCode key;
    std::string_view name;
};

constexpr std::array<NamedKey, 10> SINGLE_KEYS{{
    {KeyCode::Backspace, "Backspace"},
    {KeyCode::Tab, "Tab"},
    {KeyCode::Return, "Return"},
    {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"},
    {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"},
    {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::RightArrow, "RightArrow"},
    {KeyCode::None, "None"},
}};

constexpr std::array<std::string_view, 6> MODIFIER_NAMES{"LeftShift",    "RightShift", "LeftControl",
                                                         "RightControl", "LeftAlt",    "RightAlt"};

constexpr std::array<std::string_view, 26> LETTER_NAMES{"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                        "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                        "S", "T", "U", "V", "W", "X", "Y", "Z"};

constexpr std::array<std::string_view, 10> DIGIT_NAMES{"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                                       "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};

constexpr std::array<std::string_view, 12> FUNCTION_NAMES{"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                          "F7", "F8", "F9", "F10", "F11", "F12"};

constexpr int32_t Code(KeyCode key) {
    return static_cast<int32_t>(key);
}

// A run of consecutive codes named by `names`.
template <size_t N>
std::string_view NameIn(int32_t value, KeyCode first, const std::array<std::string_view, N>& names) {
    const int32_t index = value - Code(first);
    return index >= 0 && index < static_cast<int32_t>(N) ? names[static_cast<size_t>(index)]
                                                         : std::string_view();
}

template <size_t N>
std::optional<KeyCode> FindIn(std::string_view name, KeyCode first,
                              const std::array<std::string_view, N>& names) {
    for (size_t i = 0; i < N; ++i) {
        if (names[i] == name) return static_cast<KeyCode>(Code(first) + static_cast<int32_t>(i));
    }
    return std::nullopt;
}

}  // namespace

std::string_view KeyCodeName(KeyCode key) {
    const int32_t value = Code(key);
    for (const NamedKey& named : SINGLE_KEYS) {
        if (named.key == key) return named.name;
    }
    for (std::string_view name :
         {NameIn(value, KeyCode::A, LETTER_NAMES), NameIn(value, KeyCode::Alpha0, DIGIT_NAMES),
          NameIn(value, KeyCode::LeftShift, MODIFIER_NAMES), NameIn(value, KeyCode::F1, FUNCTION_NAMES)}) {
        if (!name.empty()) return name;
    }
    return "None";
}

bool IsKeyCode(int32_t value) {
    return value != 0 && KeyCodeName(static_cast<KeyCode>(value)) != "None";
}

std::optional<KeyCode> ParseKeyCode(std::string_view name) {
    for (const NamedKey& named : SINGLE_KEYS) {
        if (named.name == name) return named.key == KeyCode::None ? std::nullopt : std::optional(named.key);
    }
    if (auto key = FindIn(name, KeyCode::A, LETTER_NAMES)) return key;
    if (auto key = FindIn(name, KeyCode::Alpha0, DIGIT_NAMES)) return key;
    if (auto key = FindIn(name, KeyCode::LeftShift, MODIFIER_NAMES)) return key;
    return FindIn(name, KeyCode::F1, FUNCTION_NAMES);
}

}  // namespace rovane::engine
