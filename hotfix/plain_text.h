// The class library's standard conversions of plain values to and from text,
// as the script runtime's class library makes them (its current culture):
// the default text form of a value (its ToString()), parsing a plain type's
// text (Parse, or TryParse that reports a failure as null), and making a
// protected value type from its plain value (its implicit conversion). Used
// by the JSON registrations of the protected value types. Values are managed
// objects (boxed for value types) of the calling thread's current domain;
// the caller is attached (ThreadAttachment). Any thread.
#pragma once

#include <mono/metadata/object.h>

#include <optional>
#include <string>
#include <string_view>

namespace Rovane::Helper::PlainText {

// ToString() of `value`; none when it gives null. ScriptException when it throws.
std::optional<std::string> DefaultText(MonoObject* value);
// `plain`.Parse(text): ScriptException (System.FormatException, ...) when it fails.
MonoObject* Parse(MonoClass* plain, const std::string& text);
// `plain`.TryParse(text, out value): the value, or null when it does not parse.
MonoObject* TryParse(MonoClass* plain, const std::string& text);
// `protectedType`'s implicit conversion from `plain`, given the plain value as
// the method takes it (a pointer to the value, or the object for a string).
MonoObject* Protect(MonoClass* protectedType, MonoClass* plain, void* value);
// The number of UTF-16 code units of `text`, as .NET counts characters, and
// the first of them.
size_t Utf16Length(const std::string& text, uint16_t* first = nullptr);

}  // namespace Rovane::Helper::PlainText
