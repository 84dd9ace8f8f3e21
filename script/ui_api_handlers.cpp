// Default handlers of the script API's UI elements: Text, Button and Slider.
// A button forwards its clicks to the script's UIEvent through one native
// listener that calls the event's Invoke (the script's listeners run there).
// Main thread, like the UI model.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "script/adapted_method.h"
#include "script/detail/handle_resolution.h"
#include "script/detail/mono_support.h"
#include "script/managed_error.h"

namespace script::api {
namespace {

template <typename T>
T& ElementOf(int64_t handle) {
    return detail::Resolve<T>(handle, "UI element");
}

}  // namespace

MonoString* Rovane_Engine_Text_GetText(int64_t handle) {
    return detail::NewString(mono_domain_get(), ElementOf<engine::Text>(handle).text);
}

void Rovane_Engine_Text_SetText(int64_t handle, MonoString* value) { ElementOf<engine::Text>(handle).SetText(detail::ToUtf8(value)); }

int32_t Rovane_Engine_Text_GetFontSize(int64_t handle) { return ElementOf<engine::Text>(handle).fontSize; }

void Rovane_Engine_Text_SetFontSize(int64_t handle, int32_t value) { ElementOf<engine::Text>(handle).fontSize = value; }

void Rovane_Engine_Button_ForwardClicks(int64_t handle, MonoObject* target) {
    engine::Button& button = ElementOf<engine::Button>(handle);
    ScriptObject event = ScriptObject::Wrap(target);
    if (!event) throw ManagedError("System", "ArgumentNullException", "target");
    auto invoke = AdaptedMethod::Find(event.Type(), "Invoke", 0);
    if (!invoke) throw ManagedError("System", "MissingMethodException", "the click event has no Invoke()");
    // The listener holds the script's event (and through it its listeners) for the button's life.
    button.onClick.AddListener([event, invoke = *invoke] { invoke.Call(event); });
}

MonoBoolean Rovane_Engine_Button_GetInteractable(int64_t handle) { return ElementOf<engine::Button>(handle).interactable; }

void Rovane_Engine_Button_SetInteractable(int64_t handle, MonoBoolean value) {
    ElementOf<engine::Button>(handle).interactable = value != 0;
}

MonoBoolean Rovane_Engine_Button_Press(int64_t handle) { return ElementOf<engine::Button>(handle).Click(); }

float Rovane_Engine_Slider_GetValue(int64_t handle) { return ElementOf<engine::Slider>(handle).value(); }

void Rovane_Engine_Slider_SetValue(int64_t handle, float value) { ElementOf<engine::Slider>(handle).SetValue(value); }

float Rovane_Engine_Slider_GetMinValue(int64_t handle) { return ElementOf<engine::Slider>(handle).minValue; }

float Rovane_Engine_Slider_GetMaxValue(int64_t handle) { return ElementOf<engine::Slider>(handle).maxValue; }

}  // namespace script::api
