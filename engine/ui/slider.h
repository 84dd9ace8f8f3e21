// A slider of the UI model (the update screen's progress bar): a value kept
// inside [minValue, maxValue], 0 to 1 by default. Main thread only.
#pragma once

#include "engine/behaviour.h"

namespace engine {

class Slider : public Behaviour {
public:
    float minValue = 0;
    float maxValue = 1;
    bool interactable = true;

    float value() const { return _value; }
    // Clamps into the range; a value that is not a number becomes minValue.
    void SetValue(float value);
    // The value's position in the range, 0..1 (0 for an empty range).
    float normalizedValue() const;

private:
    float _value = 0;
};

}  // namespace engine
