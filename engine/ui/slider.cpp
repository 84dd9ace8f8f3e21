/*
 * Orders and clamps what SetValue is given, stores it before listeners hear of it, and derives the
 * position in the range from the stored value.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_model.h"

namespace rovane::engine {

void Slider::SetValue(float value) {
    // std::clamp needs low <= high, so the two ends are ordered first.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    const float kept = std::isnan(value) ? low : std::clamp(value, low, high);
    if (kept == _value) return;
    _value = kept;
    UiModel::MarkChanged();
    onValueChanged.Invoke(kept);
}

float Slider::normalizedValue() const {
    const float range = maxValue - minValue;
    if (!(std::fabs(range) > 0)) return 0;
    return (_value - minValue) / range;
}

}  // namespace rovane::engine
