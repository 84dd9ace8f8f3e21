// Conversions between the script API's value layouts (call_binding_table.h)
// and the engine's: colours, 2-D vectors, and sprite paths (null for none)
// as stored sprite references. Header-only; main thread (strings are made in
// the calling domain).
#pragma once

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/asset_reference.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "script/api/call_binding_table.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::detail {

inline void Out(engine::Color* target, const engine::Color& value) {
    *target = {value.r, value.g, value.b, value.a};
}
inline engine::Color In(const engine::Color* value) {
    return {value->r, value->g, value->b, value->a};
}
inline void Out(engine::Vector2* target, const engine::Vector2& value) {
    *target = {value.x, value.y};
}
inline engine::Vector2 In(const engine::Vector2* value) {
    return {value->x, value->y};
}

inline MonoString* SpritePath(const engine::AssetReference& sprite) {
    return sprite.empty() ? nullptr : NewString(mono_domain_get(), sprite.path);
}
inline engine::AssetReference SpriteReference(MonoString* path) {
    if (path == nullptr) return {};
    return {ToUtf8(path), std::string(engine::AssetTypes::SPRITE)};
}

}  // namespace rovane::script::detail
