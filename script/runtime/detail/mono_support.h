// Small helpers over Mono's C API used throughout the script layer: text
// conversion, switching the thread's current domain for a scope, and turning
// a pending managed exception into a ScriptException. Calling thread must be
// attached to the runtime.
#pragma once

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rovane::script::detail {

std::string ToUtf8(MonoString* text);  // null → ""
MonoString* NewString(MonoDomain* domain, std::string_view text);
// NewString for code that managed code called (an internal call's handler),
// whose thread may allocate without the state change NewString makes: a long
// text of ASCII alone (a JSON document, say) is widened here, several times
// faster than the runtime's general conversion.
MonoString* NewStringInCall(MonoDomain* domain, std::string_view text);
// The managed ToString() of an object ("" for null; the class name when
// ToString itself throws, for an exception UnreadableExceptionText).
std::string ObjectText(MonoObject* object);
// For an exception whose text cannot be made because reading its message
// threw `failure`: "Type: the message could not be read (Failure: why)" and
// the exception's stack on the following lines.
std::string UnreadableExceptionText(MonoObject* exception, MonoObject* failure);
// "the message could not be read (Failure: why)".
std::string UnreadableMessage(MonoObject* failure);
std::string ClassFullName(MonoClass* klass);  // "Namespace.Name", nested as "Outer/Inner"
// The class as the runtime names a type, type arguments included
// ("System.Collections.Generic.List<System.Int32>").
std::string TypeText(MonoClass* klass);

// What mono_runtime_invoke takes as `this` for `method` on `object`: the
// unboxed value when the method belongs to a value type, else the object.
void* InvokeTarget(MonoMethod* method, MonoObject* object);

// Throws a ScriptException for `exception` when it is not null.
void ThrowIfManaged(MonoObject* exception);

// Makes `domain` the calling thread's current domain until the scope ends
// (nothing to do, and nothing to undo, when it is current already).
class DomainScope {
  public:
    explicit DomainScope(MonoDomain* domain);
    ~DomainScope();
    DomainScope(const DomainScope&) = delete;
    DomainScope& operator=(const DomainScope&) = delete;

    // Domain switches made by scopes on the calling thread (in and back
    // count one each), for checks that a call switched nothing.
    static uint64_t SwitchesOnThisThread();

  private:
    MonoDomain* _previous;  // null when no switch was made
};

}  // namespace rovane::script::detail
