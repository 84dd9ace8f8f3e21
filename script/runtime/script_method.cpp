/*
 * Finds methods by walking from a class up through its bases, and runs them through
 * mono_runtime_invoke. InvokeForObject does the whole call: it picks the override, converts the
 * arguments, marks the heartbeat, invokes, turns a managed exception into a C++ one and wraps the
 * result. Invoke adds the conversion to a Value.
 */
#include "script/runtime/script_method.h"

#include <mono/metadata/attrdefs.h>

#include <stdexcept>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/detail/value_marshal.h"
#include "script/runtime/script_heartbeat.h"

namespace rovane::script {

std::optional<ScriptMethod> ScriptMethod::Find(const ScriptType& type, std::string_view name,
                                               int parameterCount) {
    std::string key(name);
    for (MonoClass* klass = type.Native(); klass != nullptr; klass = mono_class_get_parent(klass)) {
        // mono_class_get_method_from_name looks at klass itself and not at its parents, hence the
        // loop. The nearest class wins, so a method that hides a base one is found first.
        if (MonoMethod* method = mono_class_get_method_from_name(klass, key.c_str(), parameterCount)) {
            return ScriptMethod(method, type.Domain());
        }
    }
    return std::nullopt;
}

std::optional<ScriptMethod> ScriptMethod::FindTakingTexts(const ScriptType& type, std::string_view name,
                                                          int textCount) {
    for (MonoClass* klass = type.Native(); klass != nullptr; klass = mono_class_get_parent(klass)) {
        void* methods = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &methods)) {
            if (name != mono_method_get_name(method)) continue;
            MonoMethodSignature* signature = mono_method_signature(method);
            if (signature == nullptr ||
                static_cast<int>(mono_signature_get_param_count(signature)) != textCount)
                continue;
            bool texts = true;
            void* parameters = nullptr;
            while (MonoType* parameter = mono_signature_get_params(signature, &parameters)) {
                // A ref or out string has the string type code too, but is passed as a pointer to
                // a reference, so it does not count as a text. With textCount 0 this loop makes no
                // turn and a method without parameters matches.
                if (mono_type_get_type(parameter) != MONO_TYPE_STRING || mono_type_is_byref(parameter))
                    texts = false;
            }
            if (texts) return ScriptMethod(method, type.Domain());
        }
    }
    return std::nullopt;
}

std::string ScriptMethod::Name() const {
    return mono_method_get_name(_method);
}

bool ScriptMethod::IsStatic() const {
    return (mono_method_get_flags(_method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
}

int ScriptMethod::ParameterCount() const {
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(_method)));
}

Value ScriptMethod::Invoke(const ScriptObject& instance, const ValueList& arguments) const {
    // InvokeForObject leaves its own scope on return; this outer one keeps the method's domain
    // current while the result is converted.
    detail::DomainScope scope(_domain);
    return detail::FromObject(InvokeForObject(instance, arguments).Get());
}

ScriptObject ScriptMethod::InvokeForObject(const ScriptObject& instance, const ValueList& arguments) const {
    detail::DomainScope scope(_domain);
    MonoObject* target = nullptr;
    MonoMethod* method = _method;
    if (!IsStatic()) {
        target = instance.Get();
        if (target == nullptr) throw std::invalid_argument(base::Format("{0} needs an instance", Name()));
        // mono_runtime_invoke runs exactly the method it is given, so the override in the target's
        // class is looked up here.
        if (MonoMethod* virtualMethod = mono_object_get_virtual_method(target, _method))
            method = virtualMethod;
    }
    // Converted before the heartbeat scope opens, so arguments that are refused never show as a
    // running call. The pack has to outlive the invoke, which reads its pointers.
    detail::ArgumentPack pack(_domain, mono_method_signature(method), arguments);
    MonoObject* failure = nullptr;
    ScriptHeartbeat::Scope call(method);
    MonoObject* result =
        mono_runtime_invoke(method, detail::InvokeTarget(method, target), pack.Pointers(), &failure);
    detail::ThrowIfManaged(failure);
    return ScriptObject::Wrap(result);
}

}  // namespace rovane::script
