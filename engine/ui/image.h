// A filled rectangle of the UI model: a background, a panel, a button's face.
// Renderers that draw fill the object's rectangle with `color` (its alpha
// blends over what is beneath); on a button's object it is the colour the
// button's states tint. A behaviour so that it can be disabled. Main thread
// only.
#pragma once

#include "engine/behaviour.h"
#include "engine/color.h"

namespace engine {

class Image : public Behaviour {
  public:
    Color color;
};

}  // namespace engine
