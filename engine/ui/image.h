// A filled rectangle of the UI model: a background, a panel, a button's face.
// Renderers that draw fill the object's rectangle with `color` (its alpha
// blends over what is beneath), or draw `sprite` (a stored sprite reference)
// stretched over it, tinted by `color`; on a button's object it is the colour
// the button's states tint. A behaviour so that it can be disabled. Main
// thread only.
#pragma once

#include <memory>

#include "engine/assets/asset_reference.h"
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/rendering/sprite_slot.h"

namespace rovane::engine {

class Image : public Behaviour {
  public:
    Color color;
    AssetReference sprite;

    // The sprite that `sprite` names; null without one or when it cannot be loaded.
    std::shared_ptr<Sprite> LoadedSprite() { return _slot.For(sprite); }

  private:
    SpriteSlot _slot;
};

}  // namespace rovane::engine
