/*
 * Teaches a script domain how to turn script delegates into native callables. Most types use a
 * Forwarding whose template arguments give the result and the parameters. Detached builds a
 * callable for threads the script runtime may not know: it attaches the thread, enters the
 * delegate's domain and calls a thunk made beforehand. Its failures go to RaiseOnMainThread, so
 * they do not escape into the calling thread.
 */
#include "hotfix/register_delegate_convertor_helper.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <stdexcept>

#include "engine/engine.h"
#include "hotfix/script_delegate_types.h"
#include "script/delegate_forwarding.h"
#include "script/detail/mono_support.h"
#include "script/script_listeners.h"
#include "script/thread_attachment.h"

namespace Rovane::Helper {

// Rethrows the error inside a task posted to the engine's main thread, where it surfaces like any
// other failure there. The captured exception_ptr keeps the exception alive until that task runs.
// With no engine running there is no such thread, so the error is logged at once.
void RegisterDelegateConvertorHelper::RaiseOnMainThread(std::exception_ptr error) {
    if (engine::Engine* current = engine::Engine::Current()) {
        current->mainThread().Post([error] { std::rethrow_exception(error); });
        return;
    }
    script::detail::LogException(error);
}

std::function<void()> RegisterDelegateConvertorHelper::Detached(const script::ScriptDelegate& wrapped) {
    // The delegate's Invoke through Mono's unmanaged thunk: a direct native
    // entry, made once here instead of a reflective invoke per call.
    MonoObject* target = wrapped.Object().Get();
    // An empty delegate is refused at conversion time, since the lines below need the object's
    // class and domain.
    if (target == nullptr) throw std::invalid_argument("the script delegate is empty");
    using Entry = void (*)(MonoObject*, MonoException**);
    // The thunk takes the delegate as its receiver and, as a last argument, the place for an
    // exception. Entry therefore fits only delegates without parameters or result; another
    // signature needs its own function type.
    auto entry = reinterpret_cast<Entry>(
        mono_method_get_unmanaged_thunk(mono_get_delegate_invoke(mono_object_get_class(target))));
    MonoDomain* domain = mono_object_get_domain(target);
    // The closure holds `wrapped` and not the raw `target`: the garbage collector does not see a
    // pointer stored in a native closure, so the object is fetched anew for each call.
    return [wrapped, entry, domain] {
        try {
            // The thread must be attached before it can enter a domain. Destruction runs in
            // reverse, so the domain is left before the attachment ends.
            script::ThreadAttachment attachment(domain);
            script::detail::DomainScope scope(domain);
            MonoException* failure = nullptr;
            entry(wrapped.Object().Get(), &failure);
            // The thunk reports a managed exception through `failure` instead of unwinding through
            // native frames; this line turns it into a C++ exception for the handler below.
            script::detail::ThrowIfManaged(reinterpret_cast<MonoObject*>(failure));
        } catch (...) {
            // Both scopes have already ended when this handler runs, so nothing here may rely on
            // the thread being attached.
            RaiseOnMainThread(std::current_exception());
        }
    };
}

void RegisterDelegateConvertorHelper::Register(script::Domain& appdomain) {
    using T = ScriptDelegateTypes;
    using O = script::ScriptObject;
    using script::Forwarding;
    T::Register();
    script::DelegateManager& delegates = appdomain.Delegates();
    // The type after the result is the delegate's parameter: this one takes a text and returns
    // nothing, while the predicates further down take a script object and return bool.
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
            // `inner` is made once per conversion and captured by value, so the new action does
            // not depend on this local.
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

}  // namespace Rovane::Helper
