#include "services/localization/localized_text.h"

#include <stdexcept>

#include "base/format.h"
#include "engine/core/field_table.h"
#include "engine/core/timers.h"
#include "engine/scene/scene_object.h"
#include "services/localization/localization.h"

namespace rovane::services {

void LocalizedText::RegisterType() {
    engine::RegisterComponentType<LocalizedText>("LocalizedText",
                                                 {engine::Field<LocalizedText>("key", &LocalizedText::key)});
}

void LocalizedText::Start() {
    Localization::AddText(this);
    _text = engine::Ref<engine::Text>(sceneObject()->GetComponent<engine::Text>());
    SetText();
}

void LocalizedText::SetText() {
    engine::Delay(REFRESH_DELAY, [self = engine::Ref<LocalizedText>(this)] {
        if (LocalizedText* text = self.Get()) text->ShowText();
    });
}

// Throws into the timer, which logs the failure; the label keeps its text.
void LocalizedText::ShowText() {
    std::string value = Localization::GetString(key);
    engine::Text* label = _text.Get();
    if (label == nullptr) {
        throw std::logic_error(
            base::Format("LocalizedText on {0} has no Text to show \"{1}\" in", sceneObject()->name, key));
    }
    label->SetText(std::move(value));
}

}  // namespace rovane::services
