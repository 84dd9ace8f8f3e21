/*
 * Stores a scene's identity and lists its roots in order as plain pointers, while _roots keeps the
 * ownership.
 */
#include "engine/scene/scene.h"

#include "engine/scene/scene_object.h"

namespace rovane::engine {

Scene::Scene(std::string name, int buildIndex, int handle)
    : _name(std::move(name)), _buildIndex(buildIndex), _handle(handle) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> roots;
    roots.reserve(_roots.size());
    for (const auto& root : _roots) {
        // A destroyed root can still be in _roots while the scene is clearing.
        if (!root->IsDestroyed()) roots.push_back(root.get());
    }
    return roots;
}

}  // namespace rovane::engine
