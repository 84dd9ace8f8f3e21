/*
 * Logs and records static calls towards Android, and passes messages from any thread on to scene
 * objects. The recorded calls are guarded by a mutex. Messages don't touch that list: they are
 * posted to the engine's main-thread queue, and the target is looked up only when the posted
 * function runs.
 */
#include "engine/platform/android_bridge.h"

#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

namespace {

// Control characters would break the one-line log form.
std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            // Backslashes are escaped too, so a typed backslash followed by n stays distinct from
            // a real line break in the log.
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string AndroidBridge::Describe(const AndroidCall& call) {
    std::string args;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) args += ", ";
        args += call.args[i] ? Quote(*call.args[i]) : "null";
    }
    return base::Format("AndroidJavaClass {0}.{1}({2})", call.className, call.methodName, args);
}

void AndroidBridge::CallStatic(const std::string& className, const std::string& methodName,
                               const std::vector<std::optional<std::string>>& args) {
    AndroidCall call{className, methodName, args};
    // The line is built before the call is moved into the list, and logged before the lock is
    // taken.
    base::Debug::Log(Describe(call));
    std::lock_guard lock(_mutex);
    _calls.push_back(std::move(call));
}

std::vector<AndroidCall> AndroidBridge::Calls() const {
    std::lock_guard lock(_mutex);
    // A copy made under the lock, so the caller can walk it while further calls are recorded.
    return _calls;
}

void AndroidBridge::ClearCalls() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}

void AndroidBridge::SendMessage(const std::string& objectName, const std::string& methodName,
                                const std::string& text) {
    // Captures copies of the texts because the caller's strings may be gone by delivery. An object
    // created after this call but before delivery is still found.
    _engine.mainThread().Post([objectName, methodName, text] {
        SceneObject* target = SceneObject::Find(objectName);
        if (target == nullptr) {
            base::Debug::LogWarning(base::Format("SendMessage: the object {0} was not found", objectName));
            return;
        }
        if (!target->SendMessage(methodName, text)) {
            base::Debug::LogWarning(
                base::Format("SendMessage: {0} has no receiver for the message {1}", objectName, methodName));
        }
    });
}

}  // namespace rovane::engine
