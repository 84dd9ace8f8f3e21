// Register helper: the delegate convertors through which script delegates
// become the engine's and the class library's delegate types (event callbacks,
// thread and pool work, exception and timer handlers, predicates, an Action
// of a JSON data node). Each convertor forwards the same arguments to the
// wrapped script delegate and returns its result, except the parameterless
// event callback, registered twice: the second registration wins, and its
// callback runs the script action detached from its invoker: an exception
// escaping the script is caught there, never reaches the code that invoked
// the callback, and is raised again on the main thread's dispatch queue,
// where the engine reports it as an unhandled error.
// Main thread; the converted callbacks run on whatever thread invokes them.
#pragma once

#include <exception>

#include "script/hotfix/i_register_helper.h"
#include "script/runtime/script_delegate.h"

namespace rovane::script {

class RegisterDelegateConvertorHelper : public RegisterHelper<RegisterDelegateConvertorHelper> {
  public:
    void Register(script::Domain& appdomain) override;

    // The parameterless callback of the engine that runs `wrapped` detached.
    static std::function<void()> Detached(const script::ScriptDelegate& wrapped);
    // Raises `error` again in the main thread's next dispatch (with no engine
    // running, reports it at once).
    static void RaiseOnMainThread(std::exception_ptr error);
};

}  // namespace rovane::script
