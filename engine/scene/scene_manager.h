// Loads and unloads scenes. A scene's objects are made by a SceneBuilder: a
// built-in scene registers one by name and build index; other sources (the
// asset layer, reading its scene documents) either add a SceneSource that
// answers for names it knows or pass a builder directly. While a builder runs,
// SceneObject::Create puts new roots into the scene being built, and the
// objects' behaviours wake (Awake, OnEnable) only after the builder returned,
// so that a behaviour's Awake sees the whole scene.
//
// Non-additive loading destroys every object of the loaded scenes except the
// ones marked DontDestroyOnLoad (which live in the persistent scene), then
// builds the new scene and makes it active. LoadScene performs at once when
// no frame is running, otherwise at the end of the current frame;
// LoadSceneAsync performs at the start of the next frame, its operation then
// reports done (progress 1) and raises its completion callbacks. Each
// finished load resets Time::timeSinceLevelLoad and raises the sceneLoaded
// callbacks. Owned by the Engine; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"

namespace rovane::engine {

class Engine;
class Scene;

enum class LoadSceneMode { Single, Additive };

// Creates the objects of `scene` (with SceneObject::Create or a document
// reader). An exception out of a builder is logged; the load completes with
// whatever was built.
using SceneBuilder = std::function<void(Scene& scene)>;
// Answers for a scene name or path it knows with the builder of that scene.
using SceneSource = std::function<std::optional<SceneBuilder>(const std::string& nameOrPath)>;

class SceneManager {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // A scene shipped with the app, loadable by name or by build index.
    void RegisterBuiltInScene(std::string name, int buildIndex, SceneBuilder builder);
    // Consulted, latest first, for names that are not built-in scenes.
    void AddSceneSource(SceneSource source);

    // Throw std::invalid_argument when no built-in scene or source knows the scene.
    void LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    // Loads a scene named `name` made by `builder` (the asset layer's scene loads).
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name, SceneBuilder builder,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(std::string name, SceneBuilder builder, LoadSceneMode mode = LoadSceneMode::Single);

    // Destroys a loaded scene's objects and removes it (not the persistent
    // scene, not the last loaded scene). False when not possible.
    bool UnloadScene(Scene* scene);

    // The scene new objects go to; the engine starts with an empty one named "".
    Scene* activeScene() const;
    bool SetActiveScene(Scene* scene);
    // Loaded scenes in load order, without the persistent scene.
    std::vector<Scene*> Scenes() const;
    Scene* GetSceneByName(const std::string& name) const;
    // Holds the objects marked DontDestroyOnLoad.
    Scene* persistentScene() const;
    // Scenes searched by lookups: loaded scenes in order, then the persistent one.
    std::vector<Scene*> SearchOrder() const;

    using SceneLoaded = std::function<void(Scene& scene, LoadSceneMode mode)>;
    int AddSceneLoaded(SceneLoaded callback);  // returns an id for RemoveSceneLoaded
    void RemoveSceneLoaded(int id);

    // Engine side: the scene SceneObject::Create puts new roots into.
    Scene* CreationScene() const;
    // Engine side: runs the asynchronous loads queued before this frame.
    void RunPendingLoads();
    // Engine side: runs the loads that were asked for during the frame.
    void RunDeferredLoads();
    // Engine side: releases the scenes unloaded during the frame.
    void ReleaseRetired();
    // Engine side: destroys every object of every scene (engine shutdown).
    void DestroyAll();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace rovane::engine
