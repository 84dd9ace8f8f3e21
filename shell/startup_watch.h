// Watches a run for the moment the launcher hands over to the game and tells
// whether the game started: the game scene loaded and the start-up ran the
// entry method (Init::lastLoad). When it did not, Failure() says why in words
// a developer can act on (a wrong key names ROVANE_HOTFIX_KEY and
// --key-file; a script exception is shown as the script's own exception with
// its stack), so that `rovane run` can stop at once instead of playing out
// its time. Polled once per frame; main thread only.
#pragma once

#include <optional>
#include <string>

namespace rovane::shell {

class StartupWatch {
  public:
    // Looks at the hand-over; call after each frame. True once decided.
    bool Poll();
    bool started() const { return _started; }
    // Why the game did not start; absent while undecided or after a start.
    const std::optional<std::string>& failure() const { return _failure; }

  private:
    bool _started = false;
    std::optional<std::string> _failure;
};

}  // namespace rovane::shell
