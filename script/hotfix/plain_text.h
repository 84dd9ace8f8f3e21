// The class library's conversions of plain values to and from text, in the
// invariant culture, so that a text means the same number on every device
// whatever its language: the text form of a value (floats and doubles as the
// shortest text that reads back to the same bits, other values by their
// ToString for the invariant culture), parsing a plain type's text (Parse, or
// TryParse that reports a failure as null, with each type's default number
// styles), and moving between a protected value type and its plain value (its
// implicit conversions). Used by the JSON registrations of the protected
// value types. Values are managed objects (boxed for value types) of the
// calling thread's current domain; the caller is attached
// (ThreadAttachment). Any thread.
#pragma once

#include <mono/metadata/object.h>

#include <optional>
#include <string>
#include <string_view>

namespace rovane::script::PlainText {

// The invariant text of `value` (null: none); none when ToString gives null.
// ScriptException when it throws.
std::optional<std::string> InvariantText(MonoObject* value);
// `plain`.Parse(text) in the invariant culture: ScriptException
// (System.FormatException, ...) when it fails.
MonoObject* Parse(MonoClass* plain, const std::string& text);
// `plain`.TryParse(text) in the invariant culture: the value, or null when it
// does not parse.
MonoObject* TryParse(MonoClass* plain, const std::string& text);
// `protectedType`'s implicit conversion from `plain`, given the plain value as
// the method takes it (a pointer to the value, or the object for a string).
MonoObject* Protect(MonoClass* protectedType, MonoClass* plain, void* value);
// `protectedType`'s implicit conversion to `plain`: the plain value (boxed),
// or null for a protected string holding null.
MonoObject* Unprotect(MonoClass* protectedType, MonoClass* plain, MonoObject* value);
// The number of UTF-16 code units of `text`, as .NET counts characters, and
// the first of them.
size_t Utf16Length(const std::string& text, uint16_t* first = nullptr);

}  // namespace rovane::script::PlainText
