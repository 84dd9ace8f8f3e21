/*
 * Connects the widgets of the launcher scene to the update controller. Start fills the version
 * label, then looks for an Updater and registers this screen with it; from then on the controller
 * drives the callbacks, which each change one widget and skip it when its handle is empty. The
 * screen keeps no progress of its own, so a widget shows whatever the last callback gave it.
 */
#include "launcher/update_screen.h"

#include <exception>
#include <mutex>

#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/field_table.h"
#include "engine/platform/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/ui_types.h"
#include "launcher/updater.h"
#include "launcher/versions.h"

namespace rovane::launcher {

std::string UpdateScreen::StartVersionText(const std::string& appVersion, int32_t resourceVersion) {
    // App version "1.2" with resource version 7 gives "Version: v1.2 res7".
    return base::Format("Version: v{0} res{1}", appVersion, resourceVersion);
}

void UpdateScreen::Start() {
    // A screen without a version label still becomes the controller's listener.
    if (engine::Text* label = version.Get()) {
        try {
            const engine::Application& application = engine::Application::Current();
            label->text = StartVersionText(application.version,
                                           Versions::LoadVersion(application.persistentDataPath + "/ver"));
        } catch (const std::exception&) {
            // A failure to read the version must not end Start here, because the registration with
            // the controller still follows; the label then shows a bare "V".
            label->text = std::string(1, 'V');
        }
        // The text was assigned to the field directly, so the model is told of the change here,
        // for both outcomes above.
        engine::UiModel::MarkChanged();
    }
    if (Updater* updater = engine::FindObjectOfType<Updater>()) {
        updater->SetListener(this);
        // The controller may have started its check in its own first frame,
        // before this screen listened: the start button hides as it would have.
        if (updater->step() != Step::Wait) OnStart();
    }
}

void UpdateScreen::OnStart() {
    SetStartButtonShown(false);
}

void UpdateScreen::OnMessage(const std::string& msg) {
    if (engine::Text* label = progressText.Get()) label->SetText(msg);
}

void UpdateScreen::OnProgress(float progress) {
    if (engine::Slider* bar = progressBar.Get()) bar->SetValue(progress);
}

void UpdateScreen::OnVersion(const std::string& ver) {
    if (engine::Text* label = version.Get()) label->SetText(ver);
}

void UpdateScreen::OnClear() {
    SetStartButtonShown(true);
}

void UpdateScreen::SetStartButtonShown(bool shown) {
    // Switches the button's whole scene object, not just the button component.
    if (engine::Button* button = buttonStart.Get()) button->sceneObject()->SetActive(shown);
}

void UpdateScreen::CallFreeChat(std::optional<std::string> argument) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return;
    engine->androidBridge().CallStatic(engine::AndroidBridge::PLAYER_ACTIVITY_CLASS, FREE_CHAT_METHOD,
                                       {std::move(argument)});
}

void UpdateScreen::RegisterType() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::RegisterUiTypes();
        // The quoted names are those the scene's stored fields go by; a renamed one would no
        // longer match scenes already saved.
        engine::RegisterComponentType<UpdateScreen>(
            "UpdateScreen", {engine::Field<UpdateScreen>("buttonStart", &UpdateScreen::buttonStart),
                             engine::Field<UpdateScreen>("progressBar", &UpdateScreen::progressBar),
                             engine::Field<UpdateScreen>("progressText", &UpdateScreen::progressText),
                             engine::Field<UpdateScreen>("version", &UpdateScreen::version)});
    });
}

}  // namespace rovane::launcher
