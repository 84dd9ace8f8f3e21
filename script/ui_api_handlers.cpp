// Default handlers of the script API's UI elements: Text, Button and Slider.
// A button's click and a slider's value change reach scripts as engine
// events (ScriptEvents), so every listener a script adds goes through the
// domain's convertors. Main thread, like the UI model.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "script/detail/handle_resolution.h"
#include "script/detail/mono_support.h"
#include "script/script_events.h"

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

int64_t Rovane_Engine_Button_GetOnClick(int64_t handle) {
    engine::Button& button = ElementOf<engine::Button>(handle);
    return ScriptEvents::HandleOf(button.onClick, button);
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

int64_t Rovane_Engine_Slider_GetOnValueChanged(int64_t handle) {
    engine::Slider& slider = ElementOf<engine::Slider>(handle);
    return ScriptEvents::HandleOf(slider.onValueChanged, slider);
}

}  // namespace script::api
