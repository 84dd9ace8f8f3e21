/*
 * Carries a managed exception through C++ code as a native one: FromManaged reads the type name,
 * message and full text out of the object and keeps a GC handle to it, which ManagedObject later
 * resolves. The full text is what what() returns.
 */
#include "script/script_exception.h"

#include <mono/metadata/class.h>

#include "script/detail/gc_handle.h"
#include "script/detail/mono_support.h"

namespace script {

ScriptException::ScriptException(std::string typeName, std::string message, std::string fullText)
    : std::runtime_error(std::move(fullText)), _typeName(std::move(typeName)), _message(std::move(message)) {}

ScriptException ScriptException::FromManaged(MonoObject* exception) {
    MonoClass* klass = mono_object_get_class(exception);
    std::string message;
    if (MonoProperty* property = mono_class_get_property_from_name(klass, "Message")) {
        MonoObject* failure = nullptr;
        // A Message getter that throws reports through failure, and the message then stays empty.
        MonoObject* text = mono_property_get_value(property, exception, nullptr, &failure);
        if (failure == nullptr) message = detail::ToUtf8(reinterpret_cast<MonoString*>(text));
    }
    ScriptException result(detail::ClassFullName(klass), message, detail::ObjectText(exception));
    // Shared, so copies of this exception use one handle.
    result._exception = std::make_shared<detail::GcHandle>(exception);
    return result;
}

// Null for exceptions built from texts alone.
MonoObject* ScriptException::ManagedObject() const { return _exception ? _exception->Target() : nullptr; }

}  // namespace script
