#include "engine/scene/prefab.h"

#include "engine/core/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

namespace {

// A live object by instance id, in every scene, inactive ones included.
SceneObject* FindLive(int64_t instanceId) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) return nullptr;
    SceneObject* found = nullptr;
    for (Scene* scene : engine->sceneManager().SearchOrder()) {
        for (SceneObject* root : scene->GetRootObjects()) {
            root->VisitTree(true, [&](const SceneObject& object) {
                if (object.InstanceId() != instanceId) return true;
                found = const_cast<SceneObject*>(&object);
                return false;
            });
            if (found != nullptr) return found;
        }
    }
    return nullptr;
}

}  // namespace

SceneObject* Prefab::Instantiate(const nlohmann::json& document, SceneObject* parent) {
    auto roots = SceneFormat::Read(document, parent);
    if (roots.empty()) throw SceneFormatError("the prefab document has no objects");
    return roots.front();
}

SceneObject* Prefab::Instantiate(const SceneObject& original, SceneObject* parent) {
    // References out of the copied tree keep their target: they travel as
    // negative instance ids, which never collide with document ids.
    nlohmann::json document = SceneFormat::Write(
        {&original},
        [](const SceneObject& outside) -> std::optional<int64_t> { return -outside.InstanceId(); });
    document["objects"][0]["dontDestroy"] = false;
    auto roots = SceneFormat::Read(
        document, parent, [](int64_t id) -> SceneObject* { return id < 0 ? FindLive(-id) : nullptr; });
    return roots.front();
}

}  // namespace rovane::engine
