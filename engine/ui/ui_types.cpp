/*
 * Fills the field table with the components of the UI model, pairing each type with a name and
 * with the members that documents may store. Plain members are bound by member pointer; the
 * slider's value goes through a getter and a setter, so that SetValue runs when it is read from a
 * document. The quoted names are independent of the C++ names, so renaming a member does not
 * rename the stored field.
 */
#include "engine/ui/ui_types.h"

#include <mutex>

#include "engine/core/field_table.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace rovane::engine {

void RegisterUiTypes() {
    // Callers that arrive during the first registration wait until it is finished, so none goes on
    // with a half filled table. If the registration throws, the flag stays unset and the next call
    // runs it again from the start.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterComponentType<RectTransform>(
            "RectTransform", {Field<RectTransform>("anchorMin", &RectTransform::anchorMin),
                              Field<RectTransform>("anchorMax", &RectTransform::anchorMax),
                              Field<RectTransform>("pivot", &RectTransform::pivot),
                              Field<RectTransform>("anchoredPosition", &RectTransform::anchoredPosition),
                              Field<RectTransform>("sizeDelta", &RectTransform::sizeDelta),
                              Field<RectTransform>("localScale", &RectTransform::localScale)});
        RegisterComponentType<Text>(
            "Text", {Field<Text>("text", &Text::text), Field<Text>("fontSize", &Text::fontSize),
                     Field<Text>("color", &Text::color), Field<Text>("alignment", &Text::alignment)});
        RegisterComponentType<Image>(
            "Image", {Field<Image>("color", &Image::color), Field<Image>("sprite", &Image::sprite)});
        RegisterComponentType<Button>("Button", {Field<Button>("interactable", &Button::interactable)});
        // The range first: the value is clamped into it when read.
        RegisterComponentType<Slider>(
            "Slider",
            {Field<Slider>("minValue", &Slider::minValue), Field<Slider>("maxValue", &Slider::maxValue),
             Field<Slider>("interactable", &Slider::interactable),
             FieldAccessor<Slider, float>(
                 "value", [](const Slider& slider) { return slider.value(); },
                 [](Slider& slider, float value) { slider.SetValue(value); })});
        RegisterComponentType<ScrollRect>("ScrollRect",
                                          {Field<ScrollRect>("content", &ScrollRect::content),
                                           Field<ScrollRect>("viewport", &ScrollRect::viewport),
                                           Field<ScrollRect>("horizontal", &ScrollRect::horizontal),
                                           Field<ScrollRect>("vertical", &ScrollRect::vertical)});
        RegisterComponentType<CanvasScaler>(
            "CanvasScaler", {Field<CanvasScaler>("referenceResolution", &CanvasScaler::referenceResolution)});
        RegisterComponentType<Canvas>("Canvas", {Field<Canvas>("sortingOrder", &Canvas::sortingOrder)});
        // Registered without fields: a dialog stores nothing of its own here. Its title and
        // content are read from the labels below its object (see ViewOf in ui_snapshot.cpp).
        RegisterComponentType<Dialog>("Dialog");
    });
}

}  // namespace rovane::engine
