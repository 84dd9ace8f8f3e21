#include "script/hotfix/i_async_state_machine_class_inheritance_adaptor.h"

#include "script/api/managed_error.h"

namespace rovane::script {

std::shared_ptr<script::CrossBindingInstance> IAsyncStateMachineClassInheritanceAdaptor::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<IAsyncStateMachineAdaptor>(appdomain.shared_from_this(), instance);
}

void IAsyncStateMachineClassInheritanceAdaptor::InstallMainThreadContext(script::Domain& appdomain) {
    if (!appdomain.Invoke("Rovane.Engine.MainThreadSynchronizationContext", "Install")) {
        throw std::logic_error("the script API has no main-thread synchronisation context");
    }
}

IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor::IAsyncStateMachineAdaptor(
    std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : _appdomain(std::move(appdomain)), _instance(std::move(instance)) {}

void IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor::MoveNext() {
    if (!mMoveNextMethod) mMoveNextMethod = script::AdaptedMethod::Find(_instance.Type(), "MoveNext", 0);
    if (!mMoveNextMethod) {
        throw script::ManagedError("System", "MissingMethodException",
                                   _instance.Type().FullName() + " has no MoveNext()");
    }
    mMoveNextMethod->Call(_instance);
}

void IAsyncStateMachineClassInheritanceAdaptor::IAsyncStateMachineAdaptor::SetStateMachine(
    const script::ScriptObject& stateMachine) {
    if (!mSetStateMachineMethod) {
        mSetStateMachineMethod = script::AdaptedMethod::Find(_instance.Type(), "SetStateMachine", -1);
    }
    if (mSetStateMachineMethod) mSetStateMachineMethod->Invoke(_instance, {stateMachine});
}

}  // namespace rovane::script
