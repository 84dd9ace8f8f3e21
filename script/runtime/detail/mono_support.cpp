/*
 * Converts text between Mono strings and UTF-8, names classes and objects for messages, and
 * switches the current domain for a scope. Long texts take quicker paths written here, and
 * whatever those cannot handle falls back to Mono's own conversion. Making text for an object runs
 * managed code that may throw; such failures are turned into substitute text and do not leave as
 * exceptions of the script.
 */
#include "script/runtime/detail/mono_support.h"

#include <mono/metadata/class.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "script/runtime/script_exception.h"

namespace rovane::script::detail {

namespace {

// Counted in UTF-16 units by ToUtf8 and in bytes by NewStringInCall.
constexpr int LONG_TEXT = 256;

// The UTF-8 form of well-formed UTF-16 without U+0000; false for anything
// else, which Mono's own conversion then takes as it always did.
bool EncodeUtf8(const mono_unichar2* units, size_t length, std::string& out) {
    // Three bytes per unit is the worst case (a surrogate pair makes four bytes from two units),
    // so the writes through the raw pointer below cannot run past the end.
    out.resize(length * 3);
    char* at = out.data();
    for (size_t i = 0; i < length; ++i) {
        uint32_t unit = units[i];
        // One comparison covers 1 to 0x7F: for 0 the unsigned subtraction wraps to 0xFFFFFFFF and
        // fails the test.
        if (unit - 1 < 0x7F) {
            *at++ = static_cast<char>(unit);
            continue;
        }
        if (unit == 0) return false;
        // Two bytes: U+00E9 becomes 0xC3 0xA9.
        if (unit < 0x800) {
            *at++ = static_cast<char>(0xC0 | (unit >> 6));
            *at++ = static_cast<char>(0x80 | (unit & 0x3F));
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A high surrogate needs a low one right after it, and a low one may not come first.
            // The length test stands before the reads of the next unit, which keeps them inside
            // the text.
            if (unit > 0xDBFF || i + 1 == length || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            // Takes the second unit of the pair too: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            const uint32_t point = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
            *at++ = static_cast<char>(0xF0 | (point >> 18));
            *at++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (point & 0x3F));
            continue;
        }
        *at++ = static_cast<char>(0xE0 | (unit >> 12));
        *at++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (unit & 0x3F));
    }
    // Cuts the worst-case buffer down to the bytes written.
    out.resize(static_cast<size_t>(at - out.data()));
    return true;
}

}  // namespace

std::string ToUtf8(MonoString* text) {
    if (text == nullptr) return {};
    // Native code called from scripts may run while a collection moves
    // objects, so a text is read in place only while pinned; the pin pays
    // off for long texts (a JSON document), short ones take the runtime's way.
    if (mono_string_length(text) >= LONG_TEXT) {
        const uint32_t pin = mono_gchandle_new(reinterpret_cast<MonoObject*>(text), true);
        // Read back through the handle, so that the address used is the one the pin holds in
        // place.
        auto* pinned = reinterpret_cast<MonoString*>(mono_gchandle_get_target(pin));
        std::string encoded;
        const bool done =
            EncodeUtf8(mono_string_chars(pinned), static_cast<size_t>(mono_string_length(pinned)), encoded);
        // Freed before the outcome is looked at, so a refused text does not stay pinned.
        mono_gchandle_free(pin);
        if (done) return encoded;
    }
    // Reached by short texts and by long ones that EncodeUtf8 refused. A failed conversion gives
    // an empty string, which the caller cannot tell from an empty text.
    MonoError error;
    char* utf8 = mono_string_to_utf8_checked(text, &error);
    if (utf8 == nullptr) {
        mono_error_cleanup(&error);
        return {};
    }
    std::string result(utf8);
    mono_free(utf8);
    return result;
}

MonoString* NewString(MonoDomain* domain, std::string_view text) {
    return mono_string_new_len(domain, text.data(), static_cast<unsigned int>(text.size()));
}

MonoString* NewStringInCall(MonoDomain* domain, std::string_view text) {
    // ASCII maps each byte to one UTF-16 unit, so widening the bytes is the whole conversion and
    // the unit count equals the byte count. The upper limit keeps that count within the int32_t
    // passed below.
    const bool ascii = text.size() >= LONG_TEXT && text.size() <= INT32_MAX &&
                       std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) return NewString(domain, text);
    std::vector<mono_unichar2> units(text.begin(), text.end());
    return mono_string_new_utf16(domain, units.data(), static_cast<int32_t>(units.size()));
}

std::string ClassFullName(MonoClass* klass) {
    if (klass == nullptr) return {};
    std::string name = mono_class_get_name(klass);
    // Recurses outwards, so that only the outermost class adds its namespace: C nested in A.B
    // gives "A.B/C".
    if (MonoClass* outer = mono_class_get_nesting_type(klass)) return ClassFullName(outer) + "/" + name;
    std::string space = mono_class_get_namespace(klass);
    return space.empty() ? name : space + "." + name;
}

std::string TypeText(MonoClass* klass) {
    char* name = mono_type_get_name(mono_class_get_type(klass));
    std::string text = name ? name : ClassFullName(klass);
    mono_free(name);
    return text;
}

std::string ObjectText(MonoObject* object) {
    if (object == nullptr) return {};
    // The virtual ToString through the ordinary invoke path: Mono's own
    // mono_object_to_string fails for exceptions that left interpreted code
    // of a child domain.
    static MonoMethod* toString = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
    MonoMethod* method = mono_object_get_virtual_method(object, toString);
    MonoObject* failure = nullptr;
    if (method == nullptr) method = toString;
    MonoObject* text = mono_runtime_invoke(method, InvokeTarget(method, object), nullptr, &failure);
    // An exception whose ToString threw keeps its type and stack in the text; other objects fall
    // back to their class name.
    if (failure != nullptr && mono_object_isinst(object, mono_get_exception_class()) != nullptr) {
        return UnreadableExceptionText(object, failure);
    }
    if (failure != nullptr || text == nullptr) return ClassFullName(mono_object_get_class(object));
    return ToUtf8(reinterpret_cast<MonoString*>(text));
}

namespace {

// A property of System.Exception read through the class library's own getter
// (not a script's override); empty when that fails too.
std::string BaseExceptionText(MonoObject* exception, const char* property) {
    // Failures are swallowed, since this runs while text is being made for an exception that has
    // already failed once.
    MonoProperty* found = mono_class_get_property_from_name(mono_get_exception_class(), property);
    if (found == nullptr) return {};
    MonoObject* failure = nullptr;
    MonoObject* text = mono_property_get_value(found, exception, nullptr, &failure);
    if (failure != nullptr || text == nullptr) return {};
    return ToUtf8(reinterpret_cast<MonoString*>(text));
}

}  // namespace

// Does not go through ObjectText, so a failure whose own ToString throws cannot start a recursion.
std::string UnreadableMessage(MonoObject* failure) {
    std::string why = ClassFullName(mono_object_get_class(failure));
    const std::string message = BaseExceptionText(failure, "Message");
    if (!message.empty()) why += ": " + message;
    return "the message could not be read (" + why + ")";
}

std::string UnreadableExceptionText(MonoObject* exception, MonoObject* failure) {
    std::string text = ClassFullName(mono_object_get_class(exception)) + ": " + UnreadableMessage(failure);
    const std::string stack = BaseExceptionText(exception, "StackTrace");
    if (!stack.empty()) text += "\n" + stack;
    return text;
}

void* InvokeTarget(MonoMethod* method, MonoObject* object) {
    // Instance methods of a value type expect a pointer to the bare data behind the object header.
    // A ToString inherited from System.ValueType belongs to a reference type and gets the boxed
    // object.
    if (object != nullptr && mono_class_is_valuetype(mono_method_get_class(method)))
        return mono_object_unbox(object);
    return object;
}

void ThrowIfManaged(MonoObject* exception) {
    if (exception != nullptr) ScriptException::Throw(exception);
}

namespace {
thread_local uint64_t switches = 0;
}  // namespace

DomainScope::DomainScope(MonoDomain* domain) : _previous(mono_domain_get()) {
    // Null asks for no switch. Clearing _previous is what tells the destructor to restore nothing.
    if (domain == _previous || domain == nullptr) {
        _previous = nullptr;
    } else {
        mono_domain_set(domain, 0);
        ++switches;
    }
}

DomainScope::~DomainScope() {
    if (_previous != nullptr) {
        mono_domain_set(_previous, 0);
        ++switches;
    }
}

uint64_t DomainScope::SwitchesOnThisThread() {
    return switches;
}

}  // namespace rovane::script::detail
