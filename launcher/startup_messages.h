// The Android side's messages that a run sends once the game has started
// (`rovane run --android-message OBJECT:JSON`): held until the game's entry
// has returned and every class binder of the loaded scenes has bound, so that
// the receivers the scene binds are there to hear them; then each is sent
// once to its scene object's "CallEngineAction", in the order given. Main
// thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rovane::launcher {

class StartupMessages {
  public:
    // (scene object, JSON text)
    using Message = std::pair<std::string, std::string>;

    explicit StartupMessages(std::vector<Message> messages) : _messages(std::move(messages)) {}

    // Sends the messages when `started` and no binder is still waiting; true
    // once they have been sent (later calls send nothing).
    bool Poll(bool started);

    // True while a class binder of the loaded scenes has not bound yet.
    static bool BindersWaiting();

  private:
    std::vector<Message> _messages;
    bool _sent = false;
};

}  // namespace rovane::launcher
