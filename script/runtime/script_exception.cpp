/*
 * Turns a managed exception object into a C++ exception. Throw() first offers the object to the
 * heartbeat, then looks for an adapted counterpart, and otherwise throws what FromManaged()
 * builds. FromManaged() copies the type name, message and full text and keeps a handle to the
 * object itself.
 */
#include "script/runtime/script_exception.h"

#include <mono/metadata/class.h>

#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_heartbeat.h"
#include "script/runtime/stack_overflow_report.h"

namespace rovane::script {

ScriptException::ScriptException(std::string typeName, std::string message, std::string fullText)
    : std::runtime_error(std::move(fullText)), _typeName(std::move(typeName)), _message(std::move(message)) {}

ScriptException ScriptException::FromManaged(MonoObject* exception) {
    MonoClass* klass = mono_object_get_class(exception);
    std::string message;
    if (MonoProperty* property = mono_class_get_property_from_name(klass, "Message")) {
        // Message is virtual, so its getter may be script code that throws in turn; a substitute
        // text then stands in for the message.
        MonoObject* failure = nullptr;
        MonoObject* text = mono_property_get_value(property, exception, nullptr, &failure);
        message = failure == nullptr ? detail::ToUtf8(reinterpret_cast<MonoString*>(text))
                                     : detail::UnreadableMessage(failure);
    }
    std::string typeName = detail::ClassFullName(klass);
    std::string text = detail::ObjectText(exception);
    // Message and text are both replaced here, while the type name stays as it was read.
    if (typeName == StackOverflowReport::TYPE_NAME) {
        // Thousands of frames of the same call say less than its name.
        StackOverflowReport::Description overflow = StackOverflowReport::Describe(text);
        message = std::move(overflow.message);
        text = std::move(overflow.text);
    }
    ScriptException result(std::move(typeName), message, std::move(text));
    // Copies of the C++ exception share this one handle.
    result._exception = std::make_shared<detail::GcHandle>(exception);
    return result;
}

void ScriptException::Throw(MonoObject* exception) {
    // A script stopped by the watchdog hands its stack over here and goes no further.
    ScriptHeartbeat::OnManagedException(exception);
    MonoDomain* native = mono_object_get_domain(exception);
    // IsStarted() comes first because Get() would start a runtime, or throw after a shutdown. The
    // domain is null for the root domain, which leads to the plain ScriptException below.
    Domain* domain = Runtime::IsStarted() ? Runtime::Get().FindDomain(native) : nullptr;
    if (domain != nullptr && domain->IsScriptType(ScriptType(mono_object_get_class(exception), native))) {
        if (auto adaptor = domain->FindCrossBindingAdaptor("System.Exception")) {
            auto counterpart = adaptor->CreateCLRInstance(*domain, ScriptObject::Wrap(exception));
            // A missing counterpart and one without an exception both fall through to
            // FromManaged(). Rethrowing from the pointer keeps the counterpart's derived type.
            if (std::exception_ptr adapted = counterpart ? counterpart->AsException() : nullptr) {
                std::rethrow_exception(adapted);
            }
        }
    }
    throw FromManaged(exception);
}

MonoObject* ScriptException::ManagedObject() const {
    return _exception ? _exception->Target() : nullptr;
}

}  // namespace rovane::script
