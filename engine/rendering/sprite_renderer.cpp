/*
 * Keeps the stored reference and the slot's loaded sprite in step, whichever of the two is set
 * first.
 */
#include "engine/rendering/sprite_renderer.h"

#include "engine/rendering/sprite.h"

namespace rovane::engine {

std::shared_ptr<Sprite> SpriteRenderer::LoadedSprite() {
    return _slot.For(sprite);
}

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> loaded) {
    sprite = loaded != nullptr ? AssetReference{loaded->name(), std::string(AssetTypes::SPRITE)}
                               : AssetReference{};
    // The slot gets the new reference too, so the next LoadedSprite finds it unchanged and does
    // not load by path.
    _slot.Hold(sprite, std::move(loaded));
}

}  // namespace rovane::engine
