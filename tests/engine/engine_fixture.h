// Shared fixture of the engine tests: an engine on a manual clock, with a
// temporary persistent data folder and a fixed reachability, plus a behaviour
// that records its life-cycle events into a shared journal.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine::test {

class EngineTest : public ::testing::Test {
  protected:
    EngineTest() { engine = MakeEngine(); }

    std::unique_ptr<engine::Engine> MakeEngine() {
        engine::EngineOptions options;
        options.clock = clock;
        options.persistentDataPath = folder.Path();
        options.reachability = std::make_shared<engine::FixedReachabilityProbe>();
        options.poolThreads = 2;
        return std::make_unique<engine::Engine>(std::move(options));
    }

    // Advances the clock by `seconds`, then runs one frame.
    void Frame(double seconds = 0.02) {
        clock->Advance(seconds);
        engine->RunFrame();
    }

    // Declared before the engine, which writes to it until its shutdown.
    std::vector<std::string> journal;
    base::TemporaryFolder folder{"rovane-engine-test"};
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(100.0);
    std::unique_ptr<engine::Engine> engine;
};

// Where the next Recorder writes: its events start inside AddComponent, so
// the journal and label are handed over before construction.
struct RecorderSetup {
    std::vector<std::string>* journal = nullptr;
    std::string label;
};
inline RecorderSetup& NextRecorder() {
    static RecorderSetup setup;
    return setup;
}

// Appends "<label>.<Event>" to its journal for every life-cycle event.
class Recorder : public engine::Behaviour {
  public:
    Recorder() : journal(NextRecorder().journal), label(NextRecorder().label) {}
    std::vector<std::string>* journal;
    std::string label;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationQuit() override { Note("Quit"); }

    void Note(const std::string& event) {
        if (journal != nullptr) journal->push_back(label + "." + event);
    }
};

template <typename T = Recorder>
T* AddRecorder(engine::SceneObject& object, std::vector<std::string>& journal, std::string label) {
    NextRecorder() = {&journal, std::move(label)};
    T* added = object.AddComponent<T>();
    NextRecorder() = {};
    return added;
}

}  // namespace rovane::engine::test
