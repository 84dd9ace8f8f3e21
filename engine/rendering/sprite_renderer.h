// Draws a sprite in the world: a picture (`sprite`, a stored reference to a
// sprite asset, or one set by a script) tinted by `color`, or, without a
// sprite, a plain rectangle of `color`; `size` world units wide and high
// before its transform's scale, centred on its transform's position and
// turned by its z rotation. Views draw renderers in ascending `sortingOrder`
// (then in drawing order), later ones over earlier ones, blended by alpha.
// `flipX` and `flipY` mirror the picture. A behaviour, so it can be
// disabled. Main thread only.
#pragma once

#include <memory>

#include "engine/assets/asset_reference.h"
#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/rendering/sprite_slot.h"

namespace rovane::engine {

class SpriteRenderer : public Behaviour {
  public:
    AssetReference sprite;
    Color color;
    Vector2 size{1, 1};
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    // The sprite that `sprite` names, loaded at the first call after the
    // reference changed; null without a sprite or when it cannot be loaded.
    std::shared_ptr<Sprite> LoadedSprite();
    // Uses `loaded` (null: none) and names it in `sprite`.
    void SetSprite(std::shared_ptr<Sprite> loaded);

  private:
    SpriteSlot _slot;
};

}  // namespace rovane::engine
