/*
 * Numbers objects from one process-wide counter and sends destruction either through the engine's
 * queue or straight to DestroyNow().
 */
#include "engine/core/object.h"

#include <atomic>

#include "engine/core/engine.h"

namespace rovane::engine {

namespace {
std::atomic<int64_t> nextInstanceId{1};
}

Object::Object() : _instanceId(nextInstanceId.fetch_add(1)) {}

void Object::Destroy(Object* object) {
    if (object == nullptr || object->_destroyed || object->_destroyPending) return;
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        object->DestroyNow();
        return;
    }
    object->_destroyPending = true;
    engine->QueueDestroy(*object);
}

void Object::DestroyImmediate(Object* object) {
    // A pending Destroy() does not block this: an object already queued is still destroyed at
    // once.
    if (object == nullptr || object->_destroyed) return;
    object->DestroyNow();
}

}  // namespace rovane::engine
