/*
 * Raises onClick only if IsPressable() holds at the time of the call.
 */
#include "engine/ui/button.h"

namespace rovane::engine {

bool Button::Click() {
    if (!IsPressable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace rovane::engine
