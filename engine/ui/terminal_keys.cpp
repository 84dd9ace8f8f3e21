/*
 * Turns the raw bytes of a terminal into key presses and releases. Decode maps plain bytes and
 * escape sequences to keys and skips what it does not know; Feed queues a press for a key that is
 * not in _held and only renews the time of one that is. Releases come from elapsed time alone, so
 * Feed has to run every frame, even with no bytes.
 */
#include "engine/ui/terminal_keys.h"

#include <cstdint>

#include "engine/input/input.h"

namespace rovane::engine {

namespace {

// Needs consecutive KeyCode values from `first` on, as the callers count through the letters, the
// digits and runs of function keys.
KeyCode Offset(KeyCode first, int by) {
    return static_cast<KeyCode>(static_cast<int32_t>(first) + by);
}

// The function key of "ESC [ N ~".
KeyCode FunctionKey(int number) {
    // The codes skip 16 and 22, hence three runs: 24 gives F11 + 1, which is F12.
    switch (number) {
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return Offset(KeyCode::F1, number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return Offset(KeyCode::F6, number - 17);
        case 23:
        case 24:
            return Offset(KeyCode::F11, number - 23);
        default:
            return KeyCode::None;
    }
}

KeyCode FinalKey(char final) {
    switch (final) {
        case 'A':
            return KeyCode::UpArrow;
        case 'B':
            return KeyCode::DownArrow;
        case 'C':
            return KeyCode::RightArrow;
        case 'D':
            return KeyCode::LeftArrow;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return Offset(KeyCode::F1, final - 'P');
        default:
            return KeyCode::None;
    }
}

KeyCode PlainKey(char c) {
    if (c >= 'a' && c <= 'z') return Offset(KeyCode::A, c - 'a');
    if (c >= 'A' && c <= 'Z') return Offset(KeyCode::A, c - 'A');
    if (c >= '0' && c <= '9') return Offset(KeyCode::Alpha0, c - '0');
    switch (c) {
        case ' ':
            return KeyCode::Space;
        case '\r':
        case '\n':
            return KeyCode::Return;
        case '\t':
            return KeyCode::Tab;
        case '\x7f':
        case '\b':
            return KeyCode::Backspace;
        default:
            return KeyCode::None;
    }
}

}  // namespace

std::vector<KeyCode> TerminalKeys::Decode(std::string_view bytes) {
    std::vector<KeyCode> keys;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\x1b') {
            if (KeyCode key = PlainKey(c); key != KeyCode::None) keys.push_back(key);
            continue;
        }
        // An ESC at the end of the bytes, or before anything but [ or O, is the Escape key itself.
        // The next byte is then decoded on its own, so ESC a gives Escape and A.
        if (i + 1 >= bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != 'O')) {
            keys.push_back(KeyCode::Escape);
            continue;
        }
        // A sequence: ESC [ or ESC O, parameters, one final byte.
        size_t end = i + 2;
        int number = 0;
        // Parameter bytes run from '0' to '?' (a mouse report starts with '<').
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '?') {
            if (bytes[end] >= '0' && bytes[end] <= '9') number = number * 10 + (bytes[end] - '0');
            ++end;
        }
        // The bytes ended inside a sequence, so its beginning is dropped.
        if (end >= bytes.size()) break;
        const KeyCode key = bytes[end] == '~' ? FunctionKey(number) : FinalKey(bytes[end]);
        if (key != KeyCode::None) keys.push_back(key);
        i = end;
    }
    return keys;
}

void TerminalKeys::Feed(std::string_view bytes, double now, bool dialogShown, Input& input) {
    for (KeyCode key : Decode(bytes)) {
        auto held = _held.find(key);
        if (held != _held.end()) {
            held->second = now;  // a repeat
        } else if (!dialogShown) {
            // A key first seen under a dialog is not recorded; if it still repeats once the dialog
            // is gone, it counts as a press then.
            _held.emplace(key, now);
            input.QueueKey(key, true);
        }
    }
    // Runs after the new bytes have renewed their times, and under a dialog too, so a key held
    // when one opens is still released. With 0.5 seconds, a key last heard at 10.0 is released by
    // the first call at 10.5 or later.
    for (auto held = _held.begin(); held != _held.end();) {
        if (now - held->second >= _releaseAfter) {
            input.QueueKey(held->first, false);
            held = _held.erase(held);
        } else {
            ++held;
        }
    }
}

}  // namespace rovane::engine
