// The keys that input knows by name. Letters, digits, space, return, escape,
// backspace and tab have their ASCII codes; the other keys count from 256.
// Scripts see the same values (Rovane.Engine.KeyCode), so a number passes
// unchanged between them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rovane::engine {

// clang-format off
enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow = 256, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

// "LeftArrow", "A", "Alpha1", ...: the member names (case matters); absent
// for anything else, "None" included.
std::optional<KeyCode> ParseKeyCode(std::string_view name);
// The member name; "None" for values that are no key.
std::string_view KeyCodeName(KeyCode key);
// Whether `value` is one of the keys above (None is not).
bool IsKeyCode(int32_t value);

}  // namespace rovane::engine
