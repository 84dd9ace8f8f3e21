/*
 * Builds sprites from PNG bytes and passes path lookups to one process-wide source function.
 * SetSource has to install it before Load can return a sprite.
 */
#include "engine/rendering/sprite.h"

#include <stdexcept>

#include "base/format.h"

namespace rovane::engine {

namespace {

Sprite::Source& TheSource() {
    static Sprite::Source source;
    return source;
}

}  // namespace

std::shared_ptr<Sprite> Sprite::FromPng(std::string name, const std::string& bytes) {
    try {
        RgbaImage pixels = RgbaImage::DecodePng(bytes);
        return std::make_shared<Sprite>(std::move(name), std::move(pixels));
    } catch (const std::runtime_error& error) {
        // The name is still intact here when decoding fails, as it is moved only after DecodePng
        // has returned.
        throw std::runtime_error(base::Format("the sprite {0} is {1}", name, error.what()));
    }
}

std::shared_ptr<Sprite> Sprite::Load(const std::string& path) {
    const Source& source = TheSource();
    if (path.empty() || !source) return nullptr;
    return source(path);
}

void Sprite::SetSource(Source source) {
    TheSource() = std::move(source);
}

}  // namespace rovane::engine
