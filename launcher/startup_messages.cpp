/*
 * Delivers the held messages through the engine's Android bridge from a Poll that the caller
 * repeats until it returns true.
 */
#include "launcher/startup_messages.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "script/binding/class_bind.h"
#include "script/hotfix/register_android_helper.h"

namespace rovane::launcher {

bool StartupMessages::BindersWaiting() {
    for (script::ClassBind* binder : engine::FindObjectsOfType<script::ClassBind>()) {
        if (!binder->binding()) return true;
    }
    return false;
}

bool StartupMessages::Poll(bool started) {
    if (_sent) return true;
    if (!started || BindersWaiting()) return false;
    // Set before the sending, so that a Poll made from within a receiver sends nothing twice; a
    // run without a current engine also counts as done.
    _sent = true;
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) return true;
    for (const auto& [object, text] : _messages) {
        engine->androidBridge().SendMessage(object, script::RegisterAndroidHelper::MESSAGE, text);
    }
    return true;
}

}  // namespace rovane::launcher
