/*
 * Keeps the list of loaded scenes and runs every load through one routine, Perform. A request is
 * first resolved to a PendingLoad, which carries its builder, and is then performed at once, put
 * off until the frame's deferred loads run, or queued for the pending loads. Perform unloads the
 * old scenes for a Single load, builds the new one, lets its behaviours wake, runs the callbacks
 * and completes the operation. Unloaded scenes move to a retired list, so pointers to them hold
 * until ReleaseRetired.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "base/format.h"
#include "base/log.h"
#include "engine/core/completable_operation.h"
#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

namespace {

struct BuiltInScene {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
};

// A request that is already resolved: an unknown name or index throws in the caller's LoadScene or
// LoadSceneAsync, not later when the load is performed. Builder and name are copies, so
// registering another scene in between does not change it. The operation is null for loads made
// through LoadScene.
struct PendingLoad {
    std::string name;
    int buildIndex;
    SceneBuilder builder;
    LoadSceneMode mode;
    std::shared_ptr<CompletableOperation> operation;
};

}  // namespace

struct SceneManager::Impl {
    explicit Impl(Engine& engine) : engine(engine) {}

    Engine& engine;
    std::vector<BuiltInScene> builtIns;
    std::vector<SceneSource> sources;
    // Kept in load order, which matters: the front scene becomes active when the active one is
    // unloaded. The persistent scene is not in this list.
    std::vector<std::shared_ptr<Scene>> loaded;
    std::shared_ptr<Scene> persistent;
    // Unloaded scenes stay valid until the end of the frame.
    std::vector<std::shared_ptr<Scene>> retired;
    // Neither pointer owns its scene. Unload moves this one off a scene that leaves the loaded
    // list, to null when none is left.
    Scene* active = nullptr;
    // Set only while a builder runs; null otherwise.
    Scene* building = nullptr;
    int nextHandle = 1;
    std::vector<PendingLoad> asyncLoads;
    std::vector<PendingLoad> deferredLoads;
    std::map<int, SceneLoaded> loadedCallbacks;
    int nextCallbackId = 1;

    // Built-in scenes win over sources. A scene from a source gets the build index -1.
    PendingLoad Resolve(const std::string& nameOrPath, LoadSceneMode mode) const {
        for (const auto& scene : builtIns) {
            if (scene.name == nameOrPath) return {scene.name, scene.buildIndex, scene.builder, mode, nullptr};
        }
        for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
            if (auto builder = (*source)(nameOrPath))
                return {nameOrPath, -1, std::move(*builder), mode, nullptr};
        }
        throw std::invalid_argument(
            base::Format("Scene '{0}' is not known: no built-in scene or scene source has it", nameOrPath));
    }

    PendingLoad Resolve(int buildIndex, LoadSceneMode mode) const {
        for (const auto& scene : builtIns) {
            if (scene.buildIndex == buildIndex)
                return {scene.name, scene.buildIndex, scene.builder, mode, nullptr};
        }
        throw std::invalid_argument(base::Format("No built-in scene has the build index {0}", buildIndex));
    }

    // Destroying a root runs user code, which may add roots or ask for the same unload again; the
    // flag stops the second case from recursing. The limit of 100 passes ends the loop even when
    // handlers keep adding roots.
    void DestroyRoots(Scene& scene) {
        if (scene._clearing) return;  // an OnDestroy asked for the same again
        scene._clearing = true;
        // Roots may be added by OnDestroy handlers; repeat until none is left.
        for (int pass = 0; pass < 100 && !scene._roots.empty(); ++pass) {
            for (SceneObject* root : scene.GetRootObjects()) Object::DestroyImmediate(root);
            std::erase_if(scene._roots, [](const auto& root) { return root->IsDestroyed(); });
            // Every destroyed root was just erased from the list, so none is left to count.
            scene._destroyedRoots = 0;
        }
        scene._clearing = false;
    }

    // The caller must pass a pointer of its own, not an element of the loaded list: erasing shifts
    // that list, and the reference would then name another scene or none. Objects are destroyed
    // while the scene is still listed, so lookups made by their handlers still reach it.
    void Unload(const std::shared_ptr<Scene>& scene) {
        DestroyRoots(*scene);
        scene->_loaded = false;
        loaded.erase(std::remove(loaded.begin(), loaded.end(), scene), loaded.end());
        retired.push_back(scene);
        if (active == scene.get()) active = loaded.empty() ? nullptr : loaded.front().get();
    }

    void Perform(PendingLoad load) {
        if (load.mode == LoadSceneMode::Single) {
            // Works on a copy, because each Unload erases from the list.
            auto previous = loaded;
            for (auto& scene : previous) Unload(scene);
        }
        // The scene is listed, and active where it should be, before its builder runs, so lookups
        // during the build find it.
        auto scene = std::make_shared<Scene>(load.name, load.buildIndex, nextHandle++);
        loaded.push_back(scene);
        if (load.mode == LoadSceneMode::Single || active == nullptr) active = scene.get();
        {
            // Holds back the wake calls until this block ends. By then the building pointer is
            // restored, so a root created in an Awake goes to the active scene, which for an
            // additive load may not be the one just built.
            Lifecycle::WakeBatch batch;
            // A builder may itself load a scene when no frame is running; the outer scene must
            // become the building one again afterwards.
            Scene* outer = building;
            building = scene.get();
            try {
                if (load.builder) load.builder(*scene);
            } catch (const std::exception& error) {
                base::Debug::LogException(error);
            } catch (...) {
                base::Debug::LogException(
                    base::Format("unknown exception while building scene '{0}'", load.name));
            }
            building = outer;
        }
        scene->_loaded = true;
        engine._levelLoadTime = engine._gameTime;
        // Iterates a copy, so a callback may add or remove callbacks. One removed during this
        // round still runs in it; one added waits for the next load.
        auto callbacks = loadedCallbacks;
        for (auto& [id, callback] : callbacks) {
            try {
                callback(*scene, load.mode);
            } catch (const std::exception& error) {
                base::Debug::LogException(error);
            }
        }
        // Comes last, so whoever waits on the operation sees the scene built, woken and announced.
        if (load.operation) load.operation->Complete();
    }

    // Loading inside a frame would destroy objects whose code may be running, so the request
    // waits.
    void LoadNowOrDeferred(PendingLoad load) {
        if (engine.inFrame()) {
            deferredLoads.push_back(std::move(load));
        } else {
            Perform(std::move(load));
        }
    }

    std::shared_ptr<AsyncOperation> Queue(PendingLoad load) {
        auto operation = std::make_shared<CompletableOperation>();
        load.operation = operation;
        asyncLoads.push_back(std::move(load));
        return operation;
    }
};

// Handles count up from 1: the persistent scene gets 1, the empty first scene 2, the first scene
// loaded after that 3. Both scenes are marked loaded by hand, as they do not pass through Perform.
SceneManager::SceneManager(Engine& engine) : _impl(std::make_unique<Impl>(engine)) {
    _impl->persistent = std::make_shared<Scene>("DontDestroyOnLoad", -1, _impl->nextHandle++);
    _impl->persistent->_loaded = true;
    auto initial = std::make_shared<Scene>("", -1, _impl->nextHandle++);
    initial->_loaded = true;
    _impl->loaded.push_back(initial);
    _impl->active = initial.get();
}

SceneManager::~SceneManager() = default;

// Replaces whatever shares the name or the index, so one call can remove two entries: with A at 0
// and B at 1, registering A at 1 drops both. The name is moved only after the erase, whose test
// still reads it.
void SceneManager::RegisterBuiltInScene(std::string name, int buildIndex, SceneBuilder builder) {
    auto& builtIns = _impl->builtIns;
    builtIns.erase(std::remove_if(builtIns.begin(), builtIns.end(),
                                  [&](const BuiltInScene& scene) {
                                      return scene.name == name || scene.buildIndex == buildIndex;
                                  }),
                   builtIns.end());
    builtIns.push_back({std::move(name), buildIndex, std::move(builder)});
}

void SceneManager::AddSceneSource(SceneSource source) {
    _impl->sources.push_back(std::move(source));
}

void SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    _impl->LoadNowOrDeferred(_impl->Resolve(nameOrPath, mode));
}

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    _impl->LoadNowOrDeferred(_impl->Resolve(buildIndex, mode));
}

void SceneManager::LoadScene(std::string name, SceneBuilder builder, LoadSceneMode mode) {
    _impl->LoadNowOrDeferred({std::move(name), -1, std::move(builder), mode, nullptr});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath,
                                                             LoadSceneMode mode) {
    return _impl->Queue(_impl->Resolve(nameOrPath, mode));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return _impl->Queue(_impl->Resolve(buildIndex, mode));
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string name, SceneBuilder builder,
                                                             LoadSceneMode mode) {
    return _impl->Queue({std::move(name), -1, std::move(builder), mode, nullptr});
}

// The size check keeps at least one scene loaded. A pointer that is not in the list gives false
// without being dereferenced.
bool SceneManager::UnloadScene(Scene* scene) {
    if (scene == nullptr || scene == _impl->persistent.get() || _impl->loaded.size() < 2) return false;
    for (auto& candidate : _impl->loaded) {
        if (candidate.get() == scene) {
            // A second owner, because Unload erases the element that the loop variable refers to.
            auto keep = candidate;
            _impl->Unload(keep);
            return true;
        }
    }
    return false;
}

Scene* SceneManager::activeScene() const {
    return _impl->active;
}

// Only loaded scenes qualify, so null and the persistent scene give false and leave the active
// scene as it was.
bool SceneManager::SetActiveScene(Scene* scene) {
    for (auto& candidate : _impl->loaded) {
        if (candidate.get() == scene) {
            _impl->active = scene;
            return true;
        }
    }
    return false;
}

std::vector<Scene*> SceneManager::Scenes() const {
    std::vector<Scene*> scenes;
    for (auto& scene : _impl->loaded) scenes.push_back(scene.get());
    return scenes;
}

Scene* SceneManager::GetSceneByName(const std::string& name) const {
    for (auto& scene : _impl->loaded) {
        if (scene->name() == name) return scene.get();
    }
    return nullptr;
}

Scene* SceneManager::persistentScene() const {
    return _impl->persistent.get();
}

std::vector<Scene*> SceneManager::SearchOrder() const {
    auto scenes = Scenes();
    scenes.push_back(_impl->persistent.get());
    return scenes;
}

// Ids are not reused, so removing with an old id cannot hit a later callback.
int SceneManager::AddSceneLoaded(SceneLoaded callback) {
    const int id = _impl->nextCallbackId++;
    _impl->loadedCallbacks[id] = std::move(callback);
    return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
    _impl->loadedCallbacks.erase(id);
}

// A scene under construction takes precedence over the active one, which is how a builder's roots
// land in its own scene. Although const, this may add a scene and change the active one.
Scene* SceneManager::CreationScene() const {
    if (_impl->building != nullptr) return _impl->building;
    if (_impl->active != nullptr) return _impl->active;
    // Every loaded scene was unloaded: start an empty one.
    auto scene = std::make_shared<Scene>("", -1, _impl->nextHandle++);
    scene->_loaded = true;
    _impl->loaded.push_back(scene);
    _impl->active = scene.get();
    return scene.get();
}

// The list is taken out first: a load queued by a builder or callback goes into the emptied member
// and waits for the next call, and the loop is not disturbed by the insertion.
void SceneManager::RunPendingLoads() {
    auto loads = std::move(_impl->asyncLoads);
    _impl->asyncLoads.clear();
    for (auto& load : loads) _impl->Perform(std::move(load));
}

// Takes the list out as RunPendingLoads does; a load deferred while this loop runs waits for the
// next call.
void SceneManager::RunDeferredLoads() {
    auto loads = std::move(_impl->deferredLoads);
    _impl->deferredLoads.clear();
    for (auto& load : loads) _impl->Perform(std::move(load));
}

// Call this only when no code still uses a scene unloaded earlier: the manager's last reference to
// it goes here.
void SceneManager::ReleaseRetired() {
    _impl->retired.clear();
}

// The queues are emptied first, so loads still waiting are dropped. The persistent scene goes
// last, after the objects of the loaded scenes.
void SceneManager::DestroyAll() {
    _impl->asyncLoads.clear();
    _impl->deferredLoads.clear();
    for (auto& scene : _impl->loaded) _impl->DestroyRoots(*scene);
    _impl->DestroyRoots(*_impl->persistent);
}

}  // namespace rovane::engine
