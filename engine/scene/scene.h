// A loaded scene: its name, build index (-1 when it is not a built-in
// scene), its path, and its root objects in order. Scenes are owned by the
// SceneManager (shared_ptr); a Scene* stays valid until the scene is unloaded
// and then for the rest of that frame. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rovane::engine {

class SceneObject;

class Scene {
  public:
    Scene(std::string name, int buildIndex, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    // Unique per scene instance of an engine (a scene loaded twice has two).
    int handle() const { return _handle; }
    // True from the end of its loading until it is unloaded.
    bool isLoaded() const { return _loaded; }

    // The live roots.
    std::vector<SceneObject*> GetRootObjects() const;
    size_t rootCount() const { return _roots.size() - _destroyedRoots; }

  private:
    friend class SceneObject;
    friend class SceneManager;
    friend class Engine;
    friend struct Lifecycle;
    std::string _name;
    int _buildIndex;
    int _handle;
    bool _loaded = false;
    std::vector<std::shared_ptr<SceneObject>> _roots;
    // While the scene destroys all its roots, destroyed roots stay in _roots
    // (removing each from the front would make the whole cost quadratic) and
    // are swept out together at the end.
    bool _clearing = false;
    size_t _destroyedRoots = 0;
};

}  // namespace rovane::engine
