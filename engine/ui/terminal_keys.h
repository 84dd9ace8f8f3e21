// The terminal view's keys as the game's input (engine/input/input.h). A
// terminal sends bytes for presses and their repeats but nothing for a
// release, so a key counts as held from its first byte until no byte of it
// has arrived for `releaseAfter` seconds (a key held down keeps sending
// repeats); a tap is therefore held for that long. Knows the arrows, letters
// (either case), digits, space, Enter (Return), Escape, Backspace, Tab and
// F1-F12. While a dialog is shown, presses are left to the dialog. Owned by
// the terminal renderer; main thread only.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"

namespace rovane::engine {

class Input;

class TerminalKeys {
  public:
    // A little above the usual delay before a terminal's first repeat.
    static constexpr double RELEASE_AFTER = 0.5;

    explicit TerminalKeys(double releaseAfter = RELEASE_AFTER) : _releaseAfter(releaseAfter) {}

    // The keys that `bytes` (typed since the last frame) stand for, in order.
    static std::vector<KeyCode> Decode(std::string_view bytes);

    // Call once per frame with the bytes typed since the last one (maybe
    // none) and the real time in seconds: queues the presses and the due
    // releases into `input`.
    void Feed(std::string_view bytes, double now, bool dialogShown, Input& input);

  private:
    double _releaseAfter;
    // Held keys and when a byte of each last arrived.
    std::map<KeyCode, double> _held;
};

}  // namespace rovane::engine
