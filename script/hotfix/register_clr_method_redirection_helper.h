// Register helper: the method redirections that must not take the ordinary
// path, in this order:
//   1. SceneObject.AddComponent<T>() and 2. GetComponent<T>() (their internal
//      calls, which get the scene object and the type arguments), which
//      understand script classes: AddComponent creates the script instance
//      in the calling script domain, adds a BehaviourAdapter::Adaptor, sets
//      instance, domain and the instance's native counterpart, runs the
//      awake forwarding by hand and returns the instance; GetComponent of a
//      script class returns the instance of the first adaptor whose script
//      type is exactly that class (a base class does not match). API classes
//      (native component types) are added and found as native components. A
//      call on no scene object, or a destroyed one, raises a
//      NullReferenceException; a call without exactly one type argument does
//      nothing and returns null.
//   3-8. the engine's Debug.Log, LogWarning, LogError and the framework's
//      Log.Print, PrintWarning, PrintError: each writes the message's text, a
//      line feed and the script call stack as one log entry, at its level.
// Registered before the generated call bindings, so these win. Main thread;
// the log handlers run on the calling script thread.
#pragma once

#include <mono/metadata/object.h>

#include "script/hotfix/i_register_helper.h"

namespace rovane::script {

class RegisterCLRMethodRedirectionHelper : public RegisterHelper<RegisterCLRMethodRedirectionHelper> {
  public:
    void Register(script::Domain& appdomain) override;

    static MonoObject* AddComponent(MonoObject* instance, MonoArray* typeArguments);
    static MonoObject* GetComponent(MonoObject* instance, MonoArray* typeArguments);
    static void Log(MonoObject* message);
    static void LogWarning(MonoObject* message);
    static void LogError(MonoObject* message);
    static void Print(MonoObject* message);
    static void PrintWarning(MonoObject* message);
    static void PrintError(MonoObject* message);
};

}  // namespace rovane::script
