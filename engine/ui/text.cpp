/*
 * Stores a new label text, counting the change and marking the model before listeners run.
 */
#include "engine/ui/text.h"

#include <utility>

#include "engine/ui/ui_model.h"

namespace rovane::engine {

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    ++_changeCount;
    UiModel::MarkChanged();
    onTextChanged.Invoke();
}

}  // namespace rovane::engine
