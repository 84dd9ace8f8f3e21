// The bridge through which the app's Android side calls into the script
// game: a behaviour that scenes place on a scene object; the Android side
// sends that object the message "CallEngineAction" with a JSON object text
// {"eventName", "args", "className", "methodName"}. The bridge calls the
// script method `methodName` of `className` taking two texts (among any
// overloads of that name) with (eventName, args), null for a text the message
// does not give: a static method once; an instance method once for each
// live instance of the class (or of a class derived from it) that a behaviour
// adaptor of the loaded scenes carries, in engine order. A text that is not
// such a JSON object, or a failing static method, is an error for the engine
// to log; an instance that fails is logged and the next one is called. An
// unknown class or method calls nothing. Main thread.
#pragma once

#include <optional>
#include <string>

#include "engine/core/behaviour.h"

namespace rovane::script {

// The message record, decoded by the JSON mapper; an absent key, like an
// explicit null, leaves its field without a text (the handler sees null).
struct ArgsModel {
    std::optional<std::string> args;
    std::optional<std::string> eventName;
    std::optional<std::string> className;
    std::optional<std::string> methodName;
};

class RegisterAndroidHelper : public engine::Behaviour {
  public:
    static constexpr const char* MESSAGE = "CallEngineAction";

    void CallEngineAction(const std::string& args);

    void Awake() override;

    // Registers the component type "RegisterAndroidHelper" and the record's JSON form.
    static void RegisterType();
};

}  // namespace rovane::script
