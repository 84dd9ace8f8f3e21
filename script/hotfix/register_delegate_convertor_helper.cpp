#include "script/hotfix/register_delegate_convertor_helper.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <stdexcept>

#include "engine/core/engine.h"
#include "script/api/script_listeners.h"
#include "script/hotfix/script_delegate_types.h"
#include "script/runtime/delegate_forwarding.h"
#include "script/runtime/delegate_target.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/thread_attachment.h"

namespace rovane::script {
namespace {

// Runs `call` on this thread in `domain`; a managed exception, or any other
// failure, is raised again on the main thread instead of reaching the caller.
template <typename Call>
void RunDetached(MonoDomain* domain, const Call& call) {
    try {
        script::ThreadAttachment attachment(domain);
        script::detail::DomainScope scope(domain);
        MonoException* failure = nullptr;
        call(&failure);
        script::detail::ThrowIfManaged(reinterpret_cast<MonoObject*>(failure));
    } catch (...) {
        RegisterDelegateConvertorHelper::RaiseOnMainThread(std::current_exception());
    }
}

}  // namespace

void RegisterDelegateConvertorHelper::RaiseOnMainThread(std::exception_ptr error) {
    if (engine::Engine* current = engine::Engine::Current()) {
        current->mainThread().Post([error] { std::rethrow_exception(error); });
        return;
    }
    script::detail::LogException(error);
}

std::function<void()> RegisterDelegateConvertorHelper::Detached(const script::ScriptDelegate& wrapped) {
    MonoObject* target = wrapped.Object().Get();
    if (target == nullptr) throw std::invalid_argument("the script delegate is empty");
    MonoDomain* domain = mono_object_get_domain(target);
    // Compiled code belongs to the domain it was compiled in: the entries are made there.
    script::detail::DomainScope scope(domain);
    // A plain single-cast delegate: its method's own thunk, the cheapest
    // native entry (the delegate's Invoke adds half as much again).
    if (auto direct = script::DelegateTarget::Of(wrapped)) {
        MonoMethod* method = direct->method;
        if (mono_signature_get_param_count(mono_method_signature(method)) == 0) {
            void* thunk = mono_method_get_unmanaged_thunk(method);
            if (!direct->instance) {
                auto entry = reinterpret_cast<void (*)(MonoException**)>(thunk);
                return [wrapped, entry, domain] {
                    RunDetached(domain, [entry](MonoException** failure) { entry(failure); });
                };
            }
            auto entry = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(thunk);
            return [wrapped, instance = direct->instance, entry, domain] {
                RunDetached(domain,
                            [&instance, entry](MonoException** failure) { entry(instance.Get(), failure); });
            };
        }
    }
    // Otherwise the delegate's Invoke through its thunk, made once here
    // instead of a reflective invoke per call.
    auto entry = reinterpret_cast<void (*)(MonoObject*, MonoException**)>(
        mono_method_get_unmanaged_thunk(mono_get_delegate_invoke(mono_object_get_class(target))));
    return [wrapped, entry, domain] {
        RunDetached(domain,
                    [&wrapped, entry](MonoException** failure) { entry(wrapped.Object().Get(), failure); });
    };
}

void RegisterDelegateConvertorHelper::Register(script::Domain& appdomain) {
    using T = ScriptDelegateTypes;
    using O = script::ScriptObject;
    using script::Forwarding;
    T::Register();
    script::DelegateManager& delegates = appdomain.Delegates();
    delegates.RegisterDelegateConvertor<T::StringCallback>(T::STRING_CALLBACK,
                                                           Forwarding<void, std::string>());
    delegates.RegisterDelegateConvertor<T::BoolCallback>(T::BOOL_CALLBACK, Forwarding<void, bool>());
    delegates.RegisterDelegateConvertor<T::WaitCallback>(T::WAIT_CALLBACK, Forwarding<void, O>());
    delegates.RegisterDelegateConvertor<T::EventCallback>(T::EVENT_CALLBACK, Forwarding<void>());
    delegates.RegisterDelegateConvertor<T::FloatCallback>(T::FLOAT_CALLBACK, Forwarding<void, float>());
    delegates.RegisterDelegateConvertor<T::UnhandledExceptionHandler>(T::UNHANDLED_EXCEPTION_HANDLER,
                                                                      Forwarding<void, O, O>());
    delegates.RegisterDelegateConvertor<T::EngineObjectPredicate>(T::ENGINE_OBJECT_PREDICATE,
                                                                  Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::InstancePredicate>(T::INSTANCE_PREDICATE, Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::IntCallback>(T::INT_CALLBACK, Forwarding<void, int32_t>());
    // A new action of the same type that forwards to the wrapped one.
    delegates.RegisterDelegateConvertor<T::JsonDataAction>(
        T::JSON_DATA_ACTION, [](const script::ScriptDelegate& wrapped) {
            T::JsonDataAction inner = Forwarding<void, O>()(wrapped);
            return T::JsonDataAction([inner](O node) { inner(std::move(node)); });
        });
    delegates.RegisterDelegateConvertor<T::EventCallback>(T::EVENT_CALLBACK, &Detached);
    delegates.RegisterDelegateConvertor<T::ThreadStart>(T::THREAD_START, Forwarding<void>());
    delegates.RegisterDelegateConvertor<T::IteratorAdaptorPredicate>(T::ITERATOR_ADAPTOR_PREDICATE,
                                                                     Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::BehaviourAdaptorPredicate>(T::BEHAVIOUR_ADAPTOR_PREDICATE,
                                                                      Forwarding<bool, O>());
    delegates.RegisterDelegateConvertor<T::TimerElapsedHandler>(T::TIMER_ELAPSED_HANDLER,
                                                                Forwarding<void, O, O>());
}

}  // namespace rovane::script
