#include "script/hotfix/register_clr_method_redirection_helper.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <string>

#include "base/log.h"
#include "script/api/component_calls.h"
#include "script/api/object_handles.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/hotfix/init.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/mono_support.h"
#include "services/log.h"

namespace rovane::script {
namespace {

std::string WithStack(MonoObject* message) {
    std::string text = script::detail::ObjectText(message);
    text += "\n";
    if (script::Domain* domain = script::Domain::Current()) text += domain->Debugger().GetStackTrace();
    return text;
}

// The domain of the calling script: script instances are made there, so that
// a caller in an earlier domain (after a second load) gets an instance of its
// own class. Init::appdomain when the caller is in no script domain.
std::shared_ptr<script::Domain> CallingDomain() {
    if (script::Domain* current = script::Domain::Current()) return current->shared_from_this();
    if (!Init::appdomain) throw std::logic_error("no script domain is loaded");
    return Init::appdomain;
}

}  // namespace

MonoObject* RegisterCLRMethodRedirectionHelper::AddComponent(MonoObject* instance, MonoArray* typeArguments) {
    engine::SceneObject& object = script::ComponentCalls::SceneObjectOf(instance);
    MonoClass* type = script::ComponentCalls::SingleTypeArgument(typeArguments);
    if (type == nullptr) return nullptr;
    if (script::ComponentCalls::IsApiClass(type)) return script::ComponentCalls::AddNative(object, type);

    std::shared_ptr<script::Domain> domain = CallingDomain();
    // The class itself, not its name: an instantiation of a generic class
    // carries its type arguments only there.
    const script::ScriptType scriptType(type, domain->Native());
    if (!domain->IsScriptType(scriptType)) {
        throw std::invalid_argument(script::detail::TypeText(type) + " is not a class of the game's scripts");
    }
    script::ScriptObject made = domain->Instantiate(scriptType, true);
    auto* adaptor = object.AddComponent<BehaviourAdapter::Adaptor>();
    adaptor->SetILInstance(made);
    adaptor->SetAppDomain(domain);
    script::detail::SetWrapperHandle(made.Get(), script::ObjectHandles::Handle(adaptor));
    // The engine woke the adaptor when it was added, before it had an instance.
    adaptor->Awake();
    return made.Get();
}

MonoObject* RegisterCLRMethodRedirectionHelper::GetComponent(MonoObject* instance, MonoArray* typeArguments) {
    engine::SceneObject& object = script::ComponentCalls::SceneObjectOf(instance);
    MonoClass* type = script::ComponentCalls::SingleTypeArgument(typeArguments);
    if (type == nullptr) return nullptr;
    if (script::ComponentCalls::IsApiClass(type)) return script::ComponentCalls::GetNative(object, type);
    for (auto* adaptor : object.GetComponents<BehaviourAdapter::Adaptor>()) {
        const script::ScriptObject& candidate = adaptor->ILInstance();
        if (candidate && mono_object_get_class(candidate.Get()) == type) return candidate.Get();
    }
    return nullptr;
}

void RegisterCLRMethodRedirectionHelper::Log(MonoObject* message) {
    base::Debug::Log(WithStack(message));
}
void RegisterCLRMethodRedirectionHelper::LogWarning(MonoObject* message) {
    base::Debug::LogWarning(WithStack(message));
}
void RegisterCLRMethodRedirectionHelper::LogError(MonoObject* message) {
    base::Debug::LogError(WithStack(message));
}
void RegisterCLRMethodRedirectionHelper::Print(MonoObject* message) {
    services::Log::Print(WithStack(message));
}
void RegisterCLRMethodRedirectionHelper::PrintWarning(MonoObject* message) {
    services::Log::PrintWarning(WithStack(message));
}
void RegisterCLRMethodRedirectionHelper::PrintError(MonoObject* message) {
    services::Log::PrintError(WithStack(message));
}

void RegisterCLRMethodRedirectionHelper::Register(script::Domain& appdomain) {
    using script::RedirectionHandler;
    appdomain.RegisterMethodRedirection("Rovane.Engine.SceneObject::AddComponentGeneric",
                                        RedirectionHandler::Of(&AddComponent));
    appdomain.RegisterMethodRedirection("Rovane.Engine.SceneObject::GetComponentGeneric",
                                        RedirectionHandler::Of(&GetComponent));
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::Log", RedirectionHandler::Of(&Log));
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::LogWarning",
                                        RedirectionHandler::Of(&LogWarning));
    appdomain.RegisterMethodRedirection("Rovane.Engine.Debug::LogError", RedirectionHandler::Of(&LogError));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::Print", RedirectionHandler::Of(&Print));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::PrintWarning",
                                        RedirectionHandler::Of(&PrintWarning));
    appdomain.RegisterMethodRedirection("Rovane.Core.Log::PrintError", RedirectionHandler::Of(&PrintError));
}

}  // namespace rovane::script
