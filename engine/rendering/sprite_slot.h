// The sprite that a component's stored sprite reference names, loaded once
// per reference (through Sprite::Load) and kept while the reference stays the
// same; loaded again when the reference changes or its bundle unloaded it.
// A failed load is not retried until the reference changes. Main thread.
#pragma once

#include <memory>

#include "engine/assets/asset_reference.h"
#include "engine/rendering/sprite.h"

namespace rovane::engine {

class SpriteSlot {
  public:
    std::shared_ptr<Sprite> For(const AssetReference& reference) {
        if (!(reference == _loadedFrom) || (_loaded != nullptr && _loaded->IsUnloaded())) {
            _loadedFrom = reference;
            _loaded = Sprite::Load(reference.path);
        }
        return _loaded;
    }
    // Holds `loaded` for the reference that names it.
    void Hold(const AssetReference& reference, std::shared_ptr<Sprite> loaded) {
        _loadedFrom = reference;
        _loaded = std::move(loaded);
    }

  private:
    std::shared_ptr<Sprite> _loaded;
    AssetReference _loadedFrom;
};

}  // namespace rovane::engine
