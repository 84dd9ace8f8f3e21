// Default handlers of the script API's UI elements: RectTransform, Image,
// Text, Button and Slider.
// A button's click and a slider's value change reach scripts as engine
// events (ScriptEvents), so every listener a script adds goes through the
// domain's convertors. Main thread, like the UI model.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_model.h"
#include "script/api/managed_error.h"
#include "script/api/script_events.h"
#include "script/runtime/detail/api_values.h"
#include "script/runtime/detail/handle_resolution.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::api {
namespace {

// The handlers below resolve their handle through this on each call and keep no reference to the
// element afterwards.
template <typename T>
T& ElementOf(int64_t handle) {
    return detail::Resolve<T>(handle, "UI element");
}

// The member of a rect transform that the API numbers 0..4.
engine::Vector2& RectMember(int64_t handle, int32_t member) {
    // Returns a reference into the element, so that Get and Set share one numbering: member 3
    // reads anchorMax in the one and writes it in the other.
    engine::RectTransform& rect = ElementOf<engine::RectTransform>(handle);
    switch (member) {
        case 0:
            return rect.anchoredPosition;
        case 1:
            return rect.sizeDelta;
        case 2:
            return rect.anchorMin;
        case 3:
            return rect.anchorMax;
        case 4:
            return rect.pivot;
        default:
            // The number comes from script code, so 5 or -1 has to end as a managed exception. It
            // leaves Set before anything is written or marked as changed.
            throw ManagedError("System", "ArgumentOutOfRangeException",
                               "no rect transform member " + std::to_string(member));
    }
}

}  // namespace

void Rovane_Engine_RectTransform_Get(int64_t handle, int32_t member, engine::Vector2* value) {
    detail::Out(value, RectMember(handle, member));
}

// The members are plain fields that cannot report a write, so the UI model has to be told
// separately. The other setters here that assign a field directly do the same; a new one must too.
void Rovane_Engine_RectTransform_Set(int64_t handle, int32_t member, engine::Vector2* value) {
    RectMember(handle, member) = detail::In(value);
    engine::UiModel::MarkChanged();
}

void Rovane_Engine_Image_GetColor(int64_t handle, engine::Color* value) {
    detail::Out(value, ElementOf<engine::Image>(handle).color);
}

void Rovane_Engine_Image_SetColor(int64_t handle, engine::Color* value) {
    ElementOf<engine::Image>(handle).color = detail::In(value);
    engine::UiModel::MarkChanged();
}

MonoString* Rovane_Engine_Image_GetSpritePath(int64_t handle) {
    return detail::SpritePath(ElementOf<engine::Image>(handle).sprite);
}

// Scripts deal in sprite paths while the image holds a reference, so the two accessors convert in
// opposite directions.
void Rovane_Engine_Image_SetSpritePath(int64_t handle, MonoString* path) {
    ElementOf<engine::Image>(handle).sprite = detail::SpriteReference(path);
    engine::UiModel::MarkChanged();
}

void Rovane_Engine_Text_GetColor(int64_t handle, engine::Color* value) {
    detail::Out(value, ElementOf<engine::Text>(handle).color);
}

void Rovane_Engine_Text_SetColor(int64_t handle, engine::Color* value) {
    ElementOf<engine::Text>(handle).color = detail::In(value);
    engine::UiModel::MarkChanged();
}

MonoString* Rovane_Engine_Text_GetText(int64_t handle) {
    // Makes a new managed string on each call, in the domain current on the calling thread.
    return detail::NewString(mono_domain_get(), ElementOf<engine::Text>(handle).text);
}

// Goes through the element's own SetText instead of assigning the field that the getter reads, and
// so leaves the follow-up work to that method.
void Rovane_Engine_Text_SetText(int64_t handle, MonoString* value) {
    ElementOf<engine::Text>(handle).SetText(detail::ToUtf8(value));
}

int32_t Rovane_Engine_Text_GetFontSize(int64_t handle) {
    return ElementOf<engine::Text>(handle).fontSize;
}

// The size is stored as given, with no range check at this level.
void Rovane_Engine_Text_SetFontSize(int64_t handle, int32_t value) {
    ElementOf<engine::Text>(handle).fontSize = value;
    engine::UiModel::MarkChanged();
}

// The first call for a button binds its click event, which adds the forwarding native listener
// even if the script never adds one of its own. Later calls return the same handle while the
// button lives.
int64_t Rovane_Engine_Button_GetOnClick(int64_t handle) {
    engine::Button& button = ElementOf<engine::Button>(handle);
    return ScriptEvents::HandleOf(button.onClick, button);
}

MonoBoolean Rovane_Engine_Button_GetInteractable(int64_t handle) {
    return ElementOf<engine::Button>(handle).interactable;
}

void Rovane_Engine_Button_SetInteractable(int64_t handle, MonoBoolean value) {
    // A MonoBoolean is a byte, so any non-zero value, such as 2, counts as true.
    ElementOf<engine::Button>(handle).interactable = value != 0;
    engine::UiModel::MarkChanged();
}

// Calls the button's Click() instead of raising onClick itself, and passes its answer on to the
// script. Invoke on the event's handle takes the other way and raises the event directly.
MonoBoolean Rovane_Engine_Button_Press(int64_t handle) {
    return ElementOf<engine::Button>(handle).Click();
}

float Rovane_Engine_Slider_GetValue(int64_t handle) {
    return ElementOf<engine::Slider>(handle).value();
}

// Hands the value on unchanged; a limit to the slider's range, or a change notice, is up to the
// slider's SetValue.
void Rovane_Engine_Slider_SetValue(int64_t handle, float value) {
    ElementOf<engine::Slider>(handle).SetValue(value);
}

float Rovane_Engine_Slider_GetMinValue(int64_t handle) {
    return ElementOf<engine::Slider>(handle).minValue;
}

float Rovane_Engine_Slider_GetMaxValue(int64_t handle) {
    return ElementOf<engine::Slider>(handle).maxValue;
}

// The slider is passed as the owner of its event, so the handle stops resolving once the slider is
// destroyed. Unlike a click, this event carries a value, and a script that invokes it must pass
// one of the matching type.
int64_t Rovane_Engine_Slider_GetOnValueChanged(int64_t handle) {
    engine::Slider& slider = ElementOf<engine::Slider>(handle);
    return ScriptEvents::HandleOf(slider.onValueChanged, slider);
}

}  // namespace rovane::script::api
