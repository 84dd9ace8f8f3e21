// Registers the engine's own stored component types in the field table
// (Transform, BoxCollider, SphereCollider, Camera, SpriteRenderer), once per
// process; every engine does it when it is constructed, so any document can
// hold them. Any thread.
#pragma once

namespace rovane::engine {

void RegisterEngineTypes();

}  // namespace rovane::engine
