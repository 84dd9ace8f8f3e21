// The bridge through which the app's Android side calls into the script
// game: a behaviour that scenes place on a scene object; the Android side
// sends that object the message "CallEngineAction" with a JSON object text
// {"eventName", "args", "className", "methodName"}. The bridge calls the
// script method `methodName` of `className` taking two texts with
// (eventName, args): a static method once; an instance method once for each
// live instance of the class (or of a class derived from it) that a behaviour
// adaptor of the loaded scenes carries, in engine order. A text that is not
// such a JSON object, or a failing script method, is an error for the engine
// to log; an unknown class or method calls nothing. Main thread.
#pragma once

#include <string>

#include "engine/behaviour.h"

// The message record, decoded by the JSON mapper; an absent key leaves its field empty.
struct ArgsModel {
    std::string args;
    std::string eventName;
    std::string className;
    std::string methodName;
};

class RegisterAndroidHelper : public engine::Behaviour {
public:
    static constexpr const char* MESSAGE = "CallEngineAction";

    void CallEngineAction(const std::string& args);

    void Awake() override;

    // Registers the component type "RegisterAndroidHelper" and the record's JSON form.
    static void RegisterType();
};
