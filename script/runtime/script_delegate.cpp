/*
 * Wraps a managed delegate so that native code can inspect and call it. Everything goes through
 * the Invoke method of the delegate's class: its signature supplies the parameter and result
 * types, and calling it runs the target.
 */
#include "script/runtime/script_delegate.h"

#include <mono/metadata/class.h>

#include <stdexcept>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/detail/value_marshal.h"
#include "script/runtime/script_heartbeat.h"
#include "script/runtime/thread_attachment.h"

namespace rovane::script {
namespace {

MonoMethod* InvokeMethod(const ScriptObject& target) {
    return mono_get_delegate_invoke(mono_object_get_class(target.Get()));
}

std::string TypeName(MonoType* type) {
    char* name = mono_type_get_name(type);
    // Mono allocates the name, so it is copied before being freed.
    std::string text = name ? name : "";
    mono_free(name);
    return text;
}

}  // namespace

ScriptDelegate::ScriptDelegate(ScriptObject target) : _target(std::move(target)) {
    MonoObject* object = _target.Get();
    if (object == nullptr || !mono_class_is_delegate(mono_object_get_class(object))) {
        throw std::invalid_argument("a script delegate needs a managed delegate object");
    }
}

std::vector<std::string> ScriptDelegate::ParameterTypes() const {
    std::vector<std::string> types;
    MonoMethodSignature* signature = mono_method_signature(InvokeMethod(_target));
    // A null iterator starts the enumeration; Mono advances it and returns null after the last
    // parameter.
    void* iterator = nullptr;
    while (MonoType* type = mono_signature_get_params(signature, &iterator)) types.push_back(TypeName(type));
    return types;
}

std::string ScriptDelegate::ResultType() const {
    return TypeName(mono_signature_get_return_type(mono_method_signature(InvokeMethod(_target))));
}

Value ScriptDelegate::Invoke(const ValueList& arguments) const {
    // Declared first so that the thread is attached before any managed object is touched and stays
    // so until the other locals are gone.
    ThreadAttachment attachment(mono_get_root_domain());
    MonoObject* object = _target.Get();
    if (object == nullptr) throw std::invalid_argument("invoking an empty script delegate");
    // The call runs in the delegate's own domain, whichever one the thread was in.
    MonoDomain* domain = mono_object_get_domain(object);
    detail::DomainScope scope(domain);
    MonoMethod* invoke = InvokeMethod(_target);
    detail::ArgumentPack pack(domain, mono_method_signature(invoke), arguments);
    MonoObject* failure = nullptr;
    ScriptHeartbeat::Scope call(invoke);
    MonoObject* result = mono_runtime_invoke(invoke, object, pack.Pointers(), &failure);
    // Checked before the result is converted, since a call that threw has no return value.
    detail::ThrowIfManaged(failure);
    return detail::FromObject(result);
}

}  // namespace rovane::script
