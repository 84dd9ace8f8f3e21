/*
 * Changes a label's text, storing and counting it before listeners run.
 */
#include "engine/ui/text.h"

#include <utility>

namespace engine {

void Text::SetText(std::string value) {
    if (value == text) return;
    text = std::move(value);
    ++_changeCount;
    onTextChanged.Invoke();
}

}  // namespace engine
