// Default handlers of the localisation part of the script API (the call
// bindings generated for Rovane.Core name them): the same operations as
// Localization and LocalizedText offer natively. Handles of destroyed texts
// raise a NullReferenceException into the script. Main thread.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>

#include "script/api/managed_error.h"
#include "script/api/object_handles.h"
#include "script/runtime/detail/mono_support.h"
#include "services/localization/localization.h"
#include "services/localization/localized_text.h"

namespace rovane::script::api {
namespace {

services::LocalizedText* TextOf(int64_t handle) {
    auto* text = dynamic_cast<services::LocalizedText*>(script::ObjectHandles::Resolve(handle));
    if (text == nullptr)
        throw script::ManagedError("System", "NullReferenceException", "the localised text does not exist");
    return text;
}

MonoString* Text(const std::string& text) {
    return script::detail::NewString(mono_domain_get(), text);
}

}  // namespace

MonoString* Rovane_Core_Localization_GetCurrentLanguage() {
    return Text(services::Localization::CurrentLanguage());
}
void Rovane_Core_Localization_ChangeTo(MonoString* lang) {
    services::Localization::ChangeLanguage(script::detail::ToUtf8(lang));
}
MonoString* Rovane_Core_Localization_Lookup(MonoString* key) {
    return Text(services::Localization::GetString(script::detail::ToUtf8(key)));
}
void Rovane_Core_Localization_Register(int64_t handle) {
    services::Localization::AddText(TextOf(handle));
}

MonoString* Rovane_Core_LocalizedText_GetKey(int64_t handle) {
    return Text(TextOf(handle)->key);
}
void Rovane_Core_LocalizedText_SetKey(int64_t handle, MonoString* key) {
    TextOf(handle)->key = script::detail::ToUtf8(key);
}
void Rovane_Core_LocalizedText_Refresh(int64_t handle) {
    TextOf(handle)->SetText();
}

}  // namespace rovane::script::api
