/*
 * Converts plain values to and from text, and between protected and plain types, by calling the
 * managed class's own methods through Mono. Floats and doubles take a native shortcut in both
 * directions; whatever the shortcut does not read goes on to the class library with the invariant
 * culture. Methods are picked by name, parameter count and a predicate on their signature, then
 * remembered under a mutex. Managed exceptions surface as native ones in Invoke, through which
 * these calls pass.
 */
#include "script/hotfix/plain_text.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::PlainText {
namespace {

// Mono hands out parameters only in sequence, so the walk restarts from a null iterator on each
// call: index 2 takes three steps. An index past the last parameter gives null.
MonoType* ParameterType(MonoMethod* method, int index) {
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
        type = mono_signature_get_params(mono_method_signature(method), &iterator);
    return type;
}

// What a method was looked up for: the class, a second class the choice
// depends on (or null), and the name with its parameter count.
using LookupKey = std::tuple<MonoClass*, MonoClass*, std::string, uint32_t>;

// The method `name` of `klass` whose parameters match `accept`, looked up
// once per key (classes live as long as their domains, which live for the
// process); none when `klass` has none.
template <typename Accept>
MonoMethod* LookUpMethod(MonoClass* klass, MonoClass* also, const char* name, uint32_t parameters,
                         Accept accept) {
    // These statics exist once per Accept type, and each lambda has a type of its own. Protect and
    // Unprotect rely on this: they use equal keys (protectedType, plain, "op_Implicit", 1) yet
    // need opposite conversions. Sharing one predicate type between them would let one get the
    // other's method.
    static std::mutex mutex;
    static std::map<LookupKey, MonoMethod*> found;
    LookupKey key(klass, also, name, parameters);
    {
        std::lock_guard lock(mutex);
        if (auto it = found.find(key); it != found.end()) return it->second;
    }
    // The search runs without the lock. Two threads may both search for the same key, but they
    // walk the same class with the same test, and emplace keeps the first entry.
    MonoMethod* chosen = nullptr;
    void* iterator = nullptr;
    // Only methods that `klass` itself declares are listed, not inherited ones.
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
        if (std::string_view(mono_method_get_name(method)) != name) continue;
        if (mono_signature_get_param_count(mono_method_signature(method)) != parameters) continue;
        if (accept(method)) {
            chosen = method;
            break;
        }
    }
    std::lock_guard lock(mutex);
    // A null result is stored too, so a class without the method is searched once per key.
    found.emplace(std::move(key), chosen);
    return chosen;
}

// The same, required: std::logic_error when `klass` has no such method.
template <typename Accept>
MonoMethod* FindMethod(MonoClass* klass, MonoClass* also, const char* name, uint32_t parameters,
                       Accept accept) {
    MonoMethod* method = LookUpMethod(klass, also, name, parameters, accept);
    if (method == nullptr) {
        throw std::logic_error(
            base::Format("{0} has no suitable {1}", script::detail::ClassFullName(klass), name));
    }
    return method;
}

bool IsString(MonoType* type) {
    return mono_type_get_type(type) == MONO_TYPE_STRING;
}

bool IsFormatProvider(MonoType* type) {
    MonoClass* klass = mono_class_from_mono_type(type);
    return std::string_view(mono_class_get_namespace(klass)) == "System" &&
           std::string_view(mono_class_get_name(klass)) == "IFormatProvider";
}

MonoObject* Invoke(MonoMethod* method, void** arguments, MonoObject* target = nullptr) {
    MonoObject* failure = nullptr;
    MonoObject* result =
        mono_runtime_invoke(method, script::detail::InvokeTarget(method, target), arguments, &failure);
    // With `failure` given, Mono stores a managed exception there instead of raising it, so this
    // check must come before the result is used.
    script::detail::ThrowIfManaged(failure);
    return result;
}

MonoObject* InvariantCulture() {
    // Only the getter's handle is kept. The culture object is fetched anew each time, as a managed
    // reference in a native static would be invisible to the garbage collector.
    static MonoMethod* const GET = mono_property_get_get_method(mono_class_get_property_from_name(
        mono_class_from_name(mono_get_corlib(), "System.Globalization", "CultureInfo"), "InvariantCulture"));
    return Invoke(GET, nullptr);
}

// What Parse(text) allows for `plain`: NumberStyles.Float | AllowThousands
// for floats and doubles, Number for decimals, Integer for the integers.
int32_t DefaultStyles(MonoClass* plain) {
    switch (mono_type_get_type(mono_class_get_type(plain))) {
        case MONO_TYPE_R4:
        case MONO_TYPE_R8:
            return 0xE7;
        // Decimal has no element type of its own and so shows up as a general value type. The
        // styles are bit sums: 0xE7 is Float (0xA7) plus AllowThousands (0x40).
        case MONO_TYPE_VALUETYPE:
            return 0x6F;
        default:
            return 0x07;
    }
}

// A float's or double's text exactly as written by InvariantText (and any
// other plain decimal text), read with correct rounding, so that it comes
// back to the same bits (-0 included); none for other texts, which the class
// library reads.
template <typename T>
std::optional<T> ReadExactly(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // The first character after an optional minus must be a digit or a point. This keeps out "inf"
    // and "nan", which from_chars would accept, and leaves "+5" or " 5" to the class library.
    const size_t start = text[0] == '-' ? 1 : 0;
    if (start >= text.size() ||
        !(std::isdigit(static_cast<unsigned char>(text[start])) || text[start] == '.')) {
        return std::nullopt;
    }
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: for "1,000" from_chars stops after "1", so the class library
    // reads it, as 1000. Out-of-range texts such as "1e999" are passed on as well.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Null means only "not read here", not that the text is invalid; callers go on to the class
// library's parser.
MonoObject* BoxedExactly(MonoClass* plain, const std::string& text) {
    switch (mono_type_get_type(mono_class_get_type(plain))) {
        case MONO_TYPE_R4:
            if (auto value = ReadExactly<float>(text))
                return mono_value_box(mono_domain_get(), plain, &*value);
            return nullptr;
        case MONO_TYPE_R8:
            if (auto value = ReadExactly<double>(text))
                return mono_value_box(mono_domain_get(), plain, &*value);
            return nullptr;
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<std::string> InvariantText(MonoObject* value) {
    if (value == nullptr) return std::nullopt;
    MonoClass* klass = mono_object_get_class(value);
    switch (mono_type_get_type(mono_class_get_type(klass))) {
        case MONO_TYPE_R4:
            return base::ToText(*static_cast<float*>(mono_object_unbox(value)));
        case MONO_TYPE_R8:
            return base::ToText(*static_cast<double*>(mono_object_unbox(value)));
        default:
            break;
    }
    // Finds a ToString(IFormatProvider) declared by the value's own class; other one-parameter
    // overloads, such as one taking a format text, are refused by the predicate.
    MonoMethod* method = LookUpMethod(klass, nullptr, "ToString", 1,
                                      [](MonoMethod* m) { return IsFormatProvider(ParameterType(m, 0)); });
    MonoObject* text = nullptr;
    if (method != nullptr) {
        void* arguments[] = {InvariantCulture()};
        text = Invoke(method, arguments, value);
    } else {
        static MonoMethod* const TO_STRING =
            mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
        // Object's ToString is only the starting point: the virtual lookup finds the override of
        // the value's class, without which Object's own version would run.
        text = Invoke(mono_object_get_virtual_method(value, TO_STRING), nullptr, value);
    }
    if (text == nullptr) return std::nullopt;
    return script::detail::ToUtf8(reinterpret_cast<MonoString*>(text));
}

MonoObject* Parse(MonoClass* plain, const std::string& text) {
    if (MonoObject* exact = BoxedExactly(plain, text)) return exact;
    // Picks Parse(string, styles, provider). The middle parameter is not checked, but is passed as
    // a 32-bit enum by address, while the text and the culture are passed as object references.
    MonoMethod* parse = FindMethod(plain, nullptr, "Parse", 3, [](MonoMethod* m) {
        return IsString(ParameterType(m, 0)) && IsFormatProvider(ParameterType(m, 2));
    });
    int32_t styles = DefaultStyles(plain);
    void* arguments[] = {script::detail::NewString(mono_domain_get(), text), &styles, InvariantCulture()};
    return Invoke(parse, arguments);
}

MonoObject* TryParse(MonoClass* plain, const std::string& text) {
    if (MonoObject* exact = BoxedExactly(plain, text)) return exact;
    MonoMethod* tryParse = FindMethod(plain, nullptr, "TryParse", 4, [plain](MonoMethod* m) {
        MonoType* out = ParameterType(m, 3);
        // The out parameter must refer to `plain` itself, since the call writes straight into
        // storage of that type.
        return IsString(ParameterType(m, 0)) && IsFormatProvider(ParameterType(m, 2)) &&
               mono_type_is_byref(out) && mono_class_from_mono_type(out) == plain;
    });
    MonoObject* result = mono_object_new(mono_domain_get(), plain);  // zeroed storage for the out value
    int32_t styles = DefaultStyles(plain);
    void* arguments[] = {script::detail::NewString(mono_domain_get(), text), &styles, InvariantCulture(),
                         mono_object_unbox(result)};
    MonoObject* parsed = Invoke(tryParse, arguments);
    // The call returns a boxed bool; on false the box is dropped and null reports the failure.
    return *static_cast<MonoBoolean*>(mono_object_unbox(parsed)) != 0 ? result : nullptr;
}

MonoObject* Protect(MonoClass* protectedType, MonoClass* plain, void* value) {
    MonoMethod* convert =
        FindMethod(protectedType, plain, "op_Implicit", 1, [protectedType, plain](MonoMethod* m) {
            // Both directions are named op_Implicit and take one parameter, so only the parameter
            // and return types together tell them apart. `plain` is in the key because one
            // protected type may convert from several types.
            return mono_class_from_mono_type(ParameterType(m, 0)) == plain &&
                   mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(m))) ==
                       protectedType;
        });
    void* arguments[] = {value};
    return Invoke(convert, arguments);
}

MonoObject* Unprotect(MonoClass* protectedType, MonoClass* plain, MonoObject* value) {
    MonoMethod* convert =
        FindMethod(protectedType, plain, "op_Implicit", 1, [protectedType, plain](MonoMethod* m) {
            return mono_class_from_mono_type(ParameterType(m, 0)) == protectedType &&
                   mono_class_from_mono_type(mono_signature_get_return_type(mono_method_signature(m))) ==
                       plain;
        });
    // `value` must be a non-null boxed `protectedType`: a value-type argument is passed as the
    // address of its data, not as the box.
    void* arguments[] = {mono_object_unbox(value)};
    return Invoke(convert, arguments);
}

size_t Utf16Length(const std::string& text, uint16_t* first) {
    MonoString* managed = script::detail::NewString(mono_domain_get(), text);
    const size_t length = static_cast<size_t>(mono_string_length(managed));
    // For an empty text `first` is left untouched. A character beyond U+FFFF counts as two units,
    // and `first` then gets its high surrogate: U+1F600 gives 2 and 0xD83D.
    if (first != nullptr && length > 0) *first = mono_string_chars(managed)[0];
    return length;
}

}  // namespace rovane::script::PlainText
