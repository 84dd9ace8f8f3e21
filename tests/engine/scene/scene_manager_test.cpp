/*
 * Checks when scenes are built, swapped and torn down. The fixture registers two built-in scenes
 * whose builders run at load time and attach recorders, and these write their lifecycle calls to a
 * shared journal that the tests compare in order. A plain load replaces the current scene, except
 * for objects marked to survive; an additive one keeps it. Loads asked for asynchronously or from
 * within a frame take effect later, so those tests step frames by hand.
 */
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::LoadSceneMode;
using engine::SceneObject;
using Journal = std::vector<std::string>;

// Records, at Awake, whether the other object of its scene already exists.
class Seer : public Recorder {
  public:
    bool sawPartner = false;
    void Awake() override {
        // The base call keeps this object's Awake line in the journal.
        Recorder::Awake();
        // The Launcher builder creates Partner after Seer, so this is true only if Awake waits
        // until the builder has returned.
        sawPartner = SceneObject::Find("Partner") != nullptr;
    }
};

class SceneManagerTest : public EngineTest {
  protected:
    // The second argument is the build index, by which LoadScene(1) finds "Game". The builders
    // capture the fixture and use its journal when a load runs them, not here.
    SceneManagerTest() {
        scenes().RegisterBuiltInScene("Launcher", 0, [this](engine::Scene&) {
            AddRecorder<Seer>(*SceneObject::Create("Seer"), journal, "seer");
            SceneObject::Create("Partner");
        });
        scenes().RegisterBuiltInScene("Game", 1, [this](engine::Scene&) {
            AddRecorder(*SceneObject::Create("Game"), journal, "game");
        });
    }
    engine::SceneManager& scenes() { return engine->sceneManager(); }
};

TEST_F(SceneManagerTest, ObjectsMarkedToSurviveOutliveANonAdditiveLoad) {
    scenes().LoadScene("Launcher");
    auto* kept = AddRecorder(*SceneObject::Create("Kept"), journal, "kept");
    SceneObject* keptChild = SceneObject::Create("KeptChild", kept->sceneObject());
    // Set on the root alone; KeptChild is expected to be marked through its parent.
    kept->sceneObject()->DontDestroyOnLoad();
    AddRecorder(*SceneObject::Create("Dropped"), journal, "dropped");
    // Drops the Awake and OnEnable lines so far, leaving just what the next load causes.
    journal.clear();

    scenes().LoadScene(1);
    // The old scene is torn down completely, root by root, before the new one wakes. Kept has no
    // line at all: surviving must not disable and enable it again.
    EXPECT_EQ(journal, (Journal{"seer.OnDisable", "seer.OnDestroy", "dropped.OnDisable", "dropped.OnDestroy",
                                "game.Awake", "game.OnEnable"}));
    EXPECT_EQ(SceneObject::Find("Kept"), kept->sceneObject());
    EXPECT_EQ(SceneObject::Find("Kept/KeptChild"), keptChild);
    EXPECT_EQ(SceneObject::Find("Seer"), nullptr);
    EXPECT_EQ(SceneObject::Find("Dropped"), nullptr);
    EXPECT_TRUE(keptChild->dontDestroyOnLoad());
    ASSERT_NE(scenes().activeScene(), nullptr);
    EXPECT_EQ(scenes().activeScene()->name(), "Game");
    EXPECT_EQ(scenes().activeScene()->buildIndex(), 1);
    // The place where survivors are held does not count as a loaded scene.
    EXPECT_EQ(scenes().Scenes().size(), 1u);
}

TEST_F(SceneManagerTest, BehavioursWakeAfterTheWholeSceneIsBuilt) {
    scenes().LoadScene("Launcher");
    auto* seer = engine::FindObjectOfType<Seer>();
    ASSERT_NE(seer, nullptr);
    EXPECT_TRUE(seer->sawPartner);
}

TEST_F(SceneManagerTest, AsyncLoadFinishesInTheNextFrameAndResetsTheLevelTime) {
    // Gives the level time a value other than 0, so that the reset below can be seen.
    Frame(0.3);
    std::vector<std::string> events;
    const int id = scenes().AddSceneLoaded([&](engine::Scene& scene, LoadSceneMode mode) {
        events.push_back("loaded " + scene.name() + (mode == LoadSceneMode::Additive ? " additive" : ""));
    });
    auto operation = scenes().LoadSceneAsync("Game", LoadSceneMode::Additive);
    operation->AddCompleted([&](engine::AsyncOperation& done) {
        events.push_back("completed " + std::to_string(done.Progress()));
    });
    // Asking for the load changes nothing yet: no object exists and the level time runs on.
    EXPECT_FALSE(operation->IsDone());
    EXPECT_EQ(SceneObject::Find("Game"), nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeSinceLevelLoad(), 0.3f);

    Frame(0.25);
    EXPECT_TRUE(operation->IsDone());
    // The scene's loaded callback comes before the operation's own completion, and std::to_string
    // prints a progress of 1 with six decimals.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded Game additive", "completed 1.000000"}));
    EXPECT_NE(SceneObject::Find("Game"), nullptr);
    EXPECT_EQ(scenes().Scenes().size(), 2u) << "additive: the first scene stays";
    // The frame that finishes the load does not count its own 0.25 seconds; counting starts with
    // the next frame.
    EXPECT_FLOAT_EQ(engine::Time::timeSinceLevelLoad(), 0.0f);
    Frame(0.2);
    EXPECT_FLOAT_EQ(engine::Time::timeSinceLevelLoad(), 0.2f);

    // The id from AddSceneLoaded is the key for removal. The load after it must add no third
    // event.
    scenes().RemoveSceneLoaded(id);
    scenes().LoadScene("Game");
    EXPECT_EQ(events.size(), 2u);
}

class LoadsInUpdate : public engine::Behaviour {
  public:
    void Update() override { engine::Engine::Current()->sceneManager().LoadScene("Game"); }
};

TEST_F(SceneManagerTest, ALoadAskedForDuringAFrameWaitsForItsEnd) {
    auto* loader = SceneObject::Create("Loader")->AddComponent<LoadsInUpdate>();
    // The load destroys the loader, so the raw pointer must not be used after the frame. The
    // handle can still be asked and then gives null.
    engine::Ref<LoadsInUpdate> handle(loader);
    Frame();  // the loader's Update runs to its end before its object goes
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_NE(SceneObject::Find("Game"), nullptr);
}

TEST_F(SceneManagerTest, UnknownScenesAreRefused) {
    EXPECT_THROW(scenes().LoadScene("Nowhere"), std::invalid_argument);
    // Only indices 0 and 1 are registered. The asynchronous call throws at once instead of
    // returning an operation that fails later.
    EXPECT_THROW(scenes().LoadSceneAsync(7), std::invalid_argument);
}

TEST_F(SceneManagerTest, SceneSourcesAnswerForNamesTheyKnow) {
    scenes().AddSceneSource([this](const std::string& name) -> std::optional<engine::SceneBuilder> {
        // std::nullopt means that this source does not know the name. If nothing else knows it
        // either, LoadScene throws, as for Other.scene below.
        if (name != "Assets/Scenes/Level.scene") return std::nullopt;
        return [](engine::Scene&) { SceneObject::Create("FromSource"); };
    });
    scenes().LoadScene("Assets/Scenes/Level.scene");
    EXPECT_NE(SceneObject::Find("FromSource"), nullptr);
    EXPECT_EQ(scenes().activeScene()->name(), "Assets/Scenes/Level.scene");
    EXPECT_THROW(scenes().LoadScene("Assets/Scenes/Other.scene"), std::invalid_argument);
}

}  // namespace
}  // namespace rovane::engine::test

namespace rovane::engine::test {
namespace {

// On destruction, destroys `victim` at once and, once, makes a new root.
class Spoiler : public Recorder {
  public:
    // Null for 198 of the 200 spoilers below, so OnDestroy also passes null to DestroyImmediate.
    SceneObject* victim = nullptr;
    bool spawn = false;
    void OnDestroy() override {
        Recorder::OnDestroy();
        SceneObject::DestroyImmediate(victim);
        // Adds a root while the scene that is being unloaded still goes through its roots.
        if (spawn) AddRecorder(*SceneObject::Create("Spawned"), *journal, "spawned");
    }
};

TEST_F(SceneManagerTest, UnloadingDestroysEveryRootOnceWhateverTheirOnDestroyDoes) {
    scenes().LoadScene("Game");
    engine::Scene* old = scenes().activeScene();
    constexpr int ROOTS = 200;
    std::vector<Spoiler*> spoilers;
    for (int i = 0; i < ROOTS; ++i) {
        // The objects share one name, so a single Find("Root") speaks for them all, while the
        // recorder names "0" to "199" keep their journal lines apart.
        spoilers.push_back(AddRecorder<Spoiler>(*SceneObject::Create("Root"), journal, std::to_string(i)));
    }
    spoilers[10]->victim = spoilers[150]->sceneObject();  // a later root, destroyed out of turn
    spoilers[20]->victim = spoilers[5]->sceneObject();    // an earlier, already destroyed one
    spoilers[30]->spawn = true;
    EXPECT_EQ(old->rootCount(), static_cast<size_t>(ROOTS) + 1);  // the scene's own "Game" too
    journal.clear();

    scenes().LoadScene("Game");
    std::map<std::string, int> destroyed;
    for (const std::string& line : journal) {
        // Counts per line, so an object destroyed twice shows up as 2 instead of vanishing in a
        // total.
        if (line.ends_with(".OnDestroy")) ++destroyed[line];
    }
    EXPECT_EQ(destroyed.size(), static_cast<size_t>(ROOTS) + 2);  // + the old "Game" and "Spawned"
    for (const auto& [line, times] : destroyed) EXPECT_EQ(times, 1) << line;
    EXPECT_EQ(destroyed.count("spawned.OnDestroy"), 1u);
    EXPECT_EQ(SceneObject::Find("Root"), nullptr);
    // The root made during the unload belongs to the old scene and has to go with it, not slip
    // into the new one.
    EXPECT_EQ(SceneObject::Find("Spawned"), nullptr);
    ASSERT_NE(scenes().activeScene(), nullptr);
    EXPECT_EQ(scenes().activeScene()->rootCount(), 1u);
}

}  // namespace
}  // namespace rovane::engine::test
