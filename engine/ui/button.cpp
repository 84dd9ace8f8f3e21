#include "engine/ui/button.h"

namespace engine {

bool Button::Click() {
    if (!IsPressable()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine
