// The cross-binding adaptor of script asynchronous state machines (what the
// compiler makes of an `async` method: a type implementing the class
// library's IAsyncStateMachine). Its IAsyncStateMachineAdaptor is the native
// counterpart through which native code drives such a state machine:
//   MoveNext        calls "MoveNext" (no parameters), looked up again on each
//                   call until found; a state machine without it is an error
//                   (MissingMethodException);
//   SetStateMachine calls the first method named "SetStateMachine" with the
//                   given state machine, looked up until found (none: nothing).
// With it comes the main thread's synchronisation context: InstallMainThreadContext
// makes a Rovane.Engine.MainThreadSynchronizationContext current on the calling
// (main) thread in a domain, so that an `await` in script code that started on
// the main thread resumes there, at the start of a following frame.
// Thread: whichever calls it; the lookups are not locked (a race repeats one).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/domain.h"

namespace rovane::script {

class IAsyncStateMachineClassInheritanceAdaptor : public script::CrossBindingAdaptor {
  public:
    class IAsyncStateMachineAdaptor;

    std::string BaseCLRType() const override { return "System.Runtime.CompilerServices.IAsyncStateMachine"; }
    std::string AdaptorType() const override {
        return "IAsyncStateMachineClassInheritanceAdaptor.IAsyncStateMachineAdaptor";
    }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;

    // Makes the main-thread synchronisation context current on the calling thread in `appdomain`.
    static void InstallMainThreadContext(script::Domain& appdomain);
};

class IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor
    : public script::CrossBindingInstance {
  public:
    IAsyncStateMachineAdaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance);

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }

    void MoveNext();
    void SetStateMachine(const script::ScriptObject& stateMachine);
    std::string ToString() const { return script::AdaptorText(_instance); }

  private:
    std::shared_ptr<script::Domain> _appdomain;
    script::ScriptObject _instance;
    std::optional<script::AdaptedMethod> mMoveNextMethod;
    std::optional<script::AdaptedMethod> mSetStateMachineMethod;
};

}  // namespace rovane::script
