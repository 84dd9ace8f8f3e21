// A slider of the UI model (the update screen's progress bar): a value kept
// inside [minValue, maxValue], 0 to 1 by default, and onValueChanged, raised
// with the new value whenever SetValue changes it. Main thread only.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/ui/ui_event.h"

namespace rovane::engine {

class Slider : public Behaviour {
  public:
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;
    UIValueEvent<float> onValueChanged;

    float value() const { return _value; }
    // Clamps into the range; a value that is not a number becomes minValue.
    // Raises onValueChanged when the kept value differs from the old one.
    void SetValue(float value);
    // The value's position in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;

  private:
    float _value = 0;
};

}  // namespace rovane::engine
