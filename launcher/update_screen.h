// UpdateScreen: the launcher's update screen, a behaviour on the launcher
// scene. At its first frame it shows the version text (the app version and
// the resource version of the persistent data folder's "ver") and registers
// itself as the live update controller's listener; from then on it shows the
// controller's messages, progress and version text, and hides and shows the
// start button as checks start and data is cleared. It also offers the call
// into the app's Android side that opens the chat conversations.
//
// The fields are weak handles set in the scene; an absent one is skipped.
// The controller does not own its listener (it forgets a destroyed screen).
// Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "launcher/iupdater.h"
#include "script/json/json_mapper.h"

namespace rovane::launcher {

class UpdateScreen final : public engine::Behaviour, public launcher::IUpdater {
  public:
    static constexpr const char* FREE_CHAT_METHOD = "freeChatConversations";

    engine::Ref<engine::Button> buttonStart;
    engine::Ref<engine::Slider> progressBar;
    engine::Ref<engine::Text> progressText;
    engine::Ref<engine::Text> version;

    void Start() override;

    void OnStart() override;
    void OnMessage(const std::string& msg) override;
    void OnProgress(float progress) override;
    void OnVersion(const std::string& ver) override;
    void OnClear() override;

    // Opens the chat conversations without options.
    void serverClick() { showConversations(nullptr); }
    // Calls "freeChatConversations" of the engine's Android player activity
    // with the JSON text of `options` (made by the process-wide JSON mapper),
    // or with a null argument when there are no options.
    template <typename T>
    void showConversations(const T* options) {
        if (options == nullptr) {
            CallFreeChat(std::nullopt);
        } else {
            CallFreeChat(script::JsonMapper::Global().ToJson(*options));
        }
    }
    void showConversations(std::nullptr_t) { CallFreeChat(std::nullopt); }

    // The start text: "Version: v" + app version + " res" + resource version.
    static std::string StartVersionText(const std::string& appVersion, int32_t resourceVersion);

    // Registers the component type and its stored fields.
    static void RegisterType();

  private:
    void CallFreeChat(std::optional<std::string> argument);
    void SetStartButtonShown(bool shown);
};

}  // namespace rovane::launcher
