/*
 * Conversions between managed plain values and text, made by finding the class library's own
 * methods through Mono reflection and invoking them. Parse, TryParse and Protect pick an overload
 * with FindMethod, which filters by name and parameter count and then by a caller's test, and run
 * it through Invoke. DefaultText resolves the value's own override instead. In these four, a
 * managed exception goes through ThrowIfManaged, so it reaches C++ callers as a native one.
 */
#include "hotfix/plain_text.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <stdexcept>

#include "base/format.h"
#include "script/detail/mono_support.h"

namespace Rovane::Helper::PlainText {
namespace {

// Mono hands out parameter types through an iterator, so index 1 takes two steps from the null
// start. `index` must be below the parameter count; FindMethod checks the count before it calls
// `accept`, which keeps this true.
MonoType* ParameterType(MonoMethod* method, int index) {
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(mono_method_signature(method), &iterator);
    return type;
}

// The static method `name` of `klass` whose parameters match `accept`.
template <typename Accept>
MonoMethod* FindMethod(MonoClass* klass, const char* name, uint32_t parameters, Accept accept) {
    void* iterator = nullptr;
    // A null iterator starts the walk and a null method ends it. Only methods declared by `klass`
    // itself are listed, not inherited ones.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
        if (std::string_view(mono_method_get_name(method)) != name) continue;
        if (mono_signature_get_param_count(mono_method_signature(method)) != parameters) continue;
        if (accept(method)) return method;
    }
    throw std::logic_error(
        base::Format("{0} has no suitable {1}", script::detail::ClassFullName(klass), name));
}

bool IsString(MonoType* type) {
    return mono_type_get_type(type) == MONO_TYPE_STRING;
}

MonoObject* Invoke(MonoMethod* method, void** arguments) {
    MonoObject* failure = nullptr;
    // The null receiver limits this helper to static methods.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &failure);
    script::detail::ThrowIfManaged(failure);
    return result;
}

}  // namespace

std::optional<std::string> DefaultText(MonoObject* value) {
    static MonoMethod* const TO_STRING =
        mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    // TO_STRING is Object's declaration, looked up once; the override to run depends on the class
    // of each value.
    MonoMethod* method = mono_object_get_virtual_method(value, TO_STRING);
    MonoObject* failure = nullptr;
    MonoObject* text =
        mono_runtime_invoke(method, script::detail::InvokeTarget(method, value), nullptr, &failure);
    script::detail::ThrowIfManaged(failure);
    if (text == nullptr) return std::nullopt;
    return script::detail::ToUtf8(reinterpret_cast<MonoString*>(text));
}

MonoObject* Parse(MonoClass* plain, const std::string& text) {
    MonoMethod* parse =
        FindMethod(plain, "Parse", 1, [](MonoMethod* m) { return IsString(ParameterType(m, 0)); });
    void* arguments[] = {script::detail::NewString(mono_domain_get(), text)};
    return Invoke(parse, arguments);
}

MonoObject* TryParse(MonoClass* plain, const std::string& text) {
    MonoMethod* tryParse = FindMethod(plain, "TryParse", 2, [plain](MonoMethod* m) {
        // The out parameter is a by-reference type, and the class is compared without the
        // reference: for Int32, (string, out int) is accepted and (string, out long) is not.
        MonoType* out = ParameterType(m, 1);
        return IsString(ParameterType(m, 0)) && mono_type_is_byref(out) &&
               mono_class_from_mono_type(out) == plain;
    });
    MonoObject* result = mono_object_new(mono_domain_get(), plain);  // zeroed storage for the out value
    // Unboxing gives the address of the data inside `result`, so the script method writes its out
    // value straight into the box that is returned.
    void* arguments[] = {script::detail::NewString(mono_domain_get(), text), mono_object_unbox(result)};
    MonoObject* parsed = Invoke(tryParse, arguments);
    return *static_cast<MonoBoolean*>(mono_object_unbox(parsed)) != 0 ? result : nullptr;
}

MonoObject* Protect(MonoClass* protectedType, MonoClass* plain, void* value) {
    // Conversions in both directions share this name and take one parameter, so the return type
    // has to be tested as well.
    MonoMethod* convert = FindMethod(protectedType, "op_Implicit", 1, [protectedType, plain](MonoMethod* m) {
        return mono_class_from_mono_type(ParameterType(m, 0)) == plain &&
               mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(m))) ==
                   protectedType;
    });
    void* arguments[] = {value};
    return Invoke(convert, arguments);
}

size_t Utf16Length(const std::string& text, uint16_t* first) {
    MonoString* managed = script::detail::NewString(mono_domain_get(), text);
    const size_t length = static_cast<size_t>(mono_string_length(managed));
    // For empty text `*first` keeps the caller's value. A letter followed by one character above
    // U+FFFF gives length 3.
    if (first != nullptr && length > 0) *first = mono_string_chars(managed)[0];
    return length;
}

}  // namespace Rovane::Helper::PlainText
