/*
 * Turns the visible UI components into plain values that a text renderer can print and answer.
 * Take() reads the shown dialogs first, then walks the other visible components once and leaves
 * out what belongs to a dialog or is a label on a button, since those texts are already part of a
 * dialog or caption. TopDown() and MatchButton() work on the taken values alone and do not query
 * the model again.
 */
#include "engine/ui/ui_snapshot.h"

#include <algorithm>
#include <charconv>

#include "base/utf8.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

// Walks from the object up to its root; a node without a RectTransform adds nothing, not even its
// local y. A label at -30 in a panel at 100, both with local y 0, gives 70. Anchors, pivots and
// sizes are not counted, so the value serves to order elements, not to place them exactly.
float TopOf(const SceneObject& object) {
    float top = 0;
    for (const SceneObject* node = &object; node != nullptr; node = node->parent()) {
        if (auto* rect = node->GetComponent<RectTransform>()) {
            top += rect->anchoredPosition.y + node->transform()->localPosition.y;
        }
    }
    return top;
}

bool OnButton(const SceneObject& object) {
    return object.GetComponentInParent<Button>() != nullptr;
}

bool InDialog(const SceneObject& object) {
    return object.GetComponentInParent<Dialog>() != nullptr;
}

// A button without a visible label keeps an empty caption; MatchButton then reaches it by number,
// "ok" or "no", but not by text.
UiButtonView ViewOf(Button& button) {
    UiButtonView view;
    view.button = &button;
    auto labels = UiModel::VisibleIn<Text>(*button.sceneObject());
    if (!labels.empty()) view.caption = labels.front()->text;
    return view;
}

UiDialogView ViewOf(Dialog& dialog) {
    UiDialogView view;
    view.dialog = &dialog;
    view.sequence = dialog.shownSequence();
    const SceneObject& root = *dialog.sceneObject();
    // A flag instead of a test for an empty title: an empty first label still counts as the title,
    // so the second label goes to the content.
    bool first = true;
    for (Text* label : UiModel::VisibleIn<Text>(root)) {
        if (label->sceneObject()->GetComponentInParent<Button>() != nullptr) continue;
        if (first) {
            view.title = label->text;
            first = false;
        } else if (!label->text.empty()) {
            // Labels "A", "" and "B" become "A B": empty ones are skipped before the blank is
            // added.
            if (!view.content.empty()) view.content += ' ';
            view.content += label->text;
        }
    }
    for (Button* button : UiModel::VisibleIn<Button>(root)) view.buttons.push_back(ViewOf(*button));
    return view;
}

}  // namespace

UiSnapshot UiSnapshot::Take() {
    UiSnapshot snapshot;
    for (Dialog* dialog : UiModel::ShownDialogs()) snapshot.dialogs.push_back(ViewOf(*dialog));

    // One pass over the components in drawing order, so that labels, bars
    // and buttons keep their relative order.
    for (Behaviour* component : UiModel::Visible<Behaviour>()) {
        const SceneObject& object = *component->sceneObject();
        if (InDialog(object)) continue;
        UiElement element;
        if (auto* label = dynamic_cast<Text*>(component)) {
            if (OnButton(object)) continue;
            element.kind = UiElement::Kind::Label;
            element.label = label;
            element.text = label->text;
        } else if (auto* slider = dynamic_cast<Slider*>(component)) {
            element.kind = UiElement::Kind::Progress;
            element.slider = slider;
            element.value = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
        } else if (auto* button = dynamic_cast<Button*>(component)) {
            element.kind = UiElement::Kind::Button;
            element.button = ViewOf(*button);
            element.text = element.button.caption;
        } else {
            // Behaviour matches every visible behaviour, so kinds without a text form end here.
            continue;
        }
        element.top = TopOf(object);
        snapshot.elements.push_back(std::move(element));
    }
    return snapshot;
}

std::vector<const UiElement*> UiSnapshot::TopDown() const {
    std::vector<const UiElement*> ordered;
    // The pointers lead into `elements`: they end with the snapshot and when that vector is
    // changed.
    for (const UiElement& element : elements) ordered.push_back(&element);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const UiElement* a, const UiElement* b) { return a->top > b->top; });
    return ordered;
}

// Tries the readings from the strictest to the loosest: number, full caption, "ok" or "no", first
// letter. An empty answer or an empty button list matches nothing.
std::optional<size_t> MatchButton(std::string_view answer, const std::vector<UiButtonView>& buttons) {
    const std::string text = base::ToLowerAscii(base::Trim(answer));
    if (text.empty() || buttons.empty()) return std::nullopt;
    size_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Only an answer that is a number to its last character counts as one. With three buttons "2"
    // gives index 1, while "0" and "4" give nothing and are not tried as captions; "2x" goes on to
    // the captions.
    if (error == std::errc() && end == text.data() + text.size()) {
        if (number >= 1 && number <= buttons.size()) return number - 1;
        return std::nullopt;
    }
    // Captions come before the fixed words, so a first button captioned "No" is found here instead
    // of "no" meaning the last one.
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (base::EqualsIgnoreCase(base::Trim(buttons[i].caption), text)) return i;
    }
    if (text == "ok") return 0;
    if (text == "no") return buttons.size() - 1;
    // With "Yes" and "No", "y" gives index 0; with "Save" and "Skip", "s" is ambiguous and gives
    // nothing.
    if (text.size() == 1) {
        std::optional<size_t> match;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const std::string caption = base::ToLowerAscii(base::Trim(buttons[i].caption));
            if (caption.empty() || caption.front() != text.front()) continue;
            if (match) return std::nullopt;
            match = i;
        }
        return match;
    }
    return std::nullopt;
}

}  // namespace rovane::engine
