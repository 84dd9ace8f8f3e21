/*
 * Runs the engine's frame loop on a hand-moved clock and checks how many physics steps a frame
 * makes, when frames start, how the loop waits and in what order work runs inside a frame. Frame
 * advances the clock and runs one frame, while Run, RunFor and RunForSeconds leave the pacing to
 * the loop. Small behaviours count calls or note times from inside the frame, and fake I/O sources
 * move the clock when the loop waits in them. Just one engine may live at a time, so a test that
 * needs other options must drop the fixture's engine first, and its scene objects with it.
 */
#include "engine/core/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::SceneObject;

// Notes deltaTime as seen from inside FixedUpdate, where it has to be the fixed step and not the
// length of the frame.
class StepCounter : public engine::Behaviour {
  public:
    int steps = 0;
    std::vector<float> stepDeltas;
    void FixedUpdate() override {
        ++steps;
        stepDeltas.push_back(engine::Time::deltaTime());
    }
};

class EngineLoopTest : public EngineTest {
  protected:
    // A new engine on a clock that skips no idle time: it moves only when a
    // test's I/O source advances it inside Wait, so the loop must wait there.
    void UseClockThatMovesOnlyInWaits() {
        // Overrides only Now(), so the engine sees a plain Clock and has no way to move the manual
        // clock inside it.
        struct RealLikeClock : engine::Clock {
            std::shared_ptr<engine::ManualClock> inner;
            double Now() const override { return inner->Now(); }
        };
        // The old engine has to go before the new one is built, since a second live engine makes
        // the constructor throw. Pointers taken from the old engine are invalid after this call.
        engine.reset();
        auto realLike = std::make_shared<RealLikeClock>();
        realLike->inner = clock;
        engine::EngineOptions options;
        options.clock = realLike;
        options.persistentDataPath = folder.Path();
        engine = std::make_unique<engine::Engine>(std::move(options));
    }
};

TEST_F(EngineLoopTest, RunsWholeFixedStepsForTheRealTimeThatPassed) {
    struct Case {
        double advance;
        int steps;  // in this frame
        int total;  // since the start
    };
    // Step 0.02 s. The frame before the table starts the counter (no steps yet).
    const Case cases[] = {
        {0.05, 2, 2},   // 0.05: steps at 0.02 and 0.04, 0.01 carried over
        {0.01, 1, 3},   // 0.06: the carried time completes a step
        {0.005, 0, 3},  // 0.065
        {0.02, 1, 4},   // 0.085
        {0.10, 5, 9},   // 0.185
        {2.0, 16, 25},  // capped at maximumDeltaTime (1/3 s): 0.5183 game time
    };
    auto* counter = SceneObject::Create("Physics")->AddComponent<StepCounter>();
    Frame(0);
    // The last row traced: game time goes from 0.185 to 0.185 + 0.3333 = 0.5183, which holds 25
    // whole steps of 0.02; nine were done before, so this frame makes 16.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advance);
        const int before = counter->steps;
        Frame(c.advance);
        // The step count per frame and the running total are both checked, so a step that slips
        // from one frame into the next is noticed.
        EXPECT_EQ(counter->steps - before, c.steps);
        EXPECT_EQ(counter->steps, c.total);
    }
    // The step length stays the same in frames with many steps and in the capped one.
    for (float delta : counter->stepDeltas) EXPECT_FLOAT_EQ(delta, 0.02f);
}

TEST_F(EngineLoopTest, TimeFollowsTheClockAndTheFixedStepSetting) {
    EXPECT_EQ(engine::Time::frameCount(), 0);
    // 0.25 s lies below the cap of 1/3 s, so it is counted in full.
    Frame(0.25);
    EXPECT_FLOAT_EQ(engine::Time::time(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.25f);
    engine::Time::SetFixedDeltaTime(0.1f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.1f);
    Frame(0.5);  // more than maximumDeltaTime: counted as 1/3 s
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 3);
    // The cap drops time for good: game time is 0.25 + 0.3333 = 0.5833 while the real time below
    // reads 0.75.
    EXPECT_NEAR(engine::Time::time(), 0.25 + 1.0 / 3, 1e-6);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup(), 0.75, 1e-6);
    EXPECT_EQ(engine::Time::frameCount(), 2);
}

TEST_F(EngineLoopTest, RunForPacesFramesAtTheTargetRateWithoutRealWaiting) {
    engine->targetFrameRate = 20;
    const double start = clock->Now();
    // The manual clock is moved on instead of slept through, so the frames' spacing can be read
    // from it afterwards.
    engine->RunFor(10);
    EXPECT_EQ(engine::Time::frameCount(), 10);
    // Nine waits of 1/20 s between ten frames.
    EXPECT_NEAR(clock->Now() - start, 9 * 0.05, 1e-9);
}

// Asks for the next frame at once in the frames listed, and notes when each frame ran.
class FrameRequester : public engine::Behaviour {
  public:
    // Frame numbers as frameCount gives them during Update, where the first frame is 1.
    std::vector<int64_t> requestIn;
    std::vector<double> frameTimes;
    void Update() override {
        // Reads the clock itself, not game time, because the tests check when the frame really
        // started.
        frameTimes.push_back(engine::Engine::Current()->clock().Now());
        const int64_t frame = engine::Time::frameCount();
        if (std::find(requestIn.begin(), requestIn.end(), frame) != requestIn.end())
            engine::Engine::Current()->RequestFrame();
    }
};

TEST_F(EngineLoopTest, ARequestedFrameStartsAtOnceAndPacingCountsFromIt) {
    engine->targetFrameRate = 10;
    auto* requester = SceneObject::Create("Requester")->AddComponent<FrameRequester>();
    // Frames 2 and 3 each ask for a successor, so frames 3 and 4 also start at 0.1. Frame 5 then
    // comes one period after frame 4, at 0.2, and not at a deadline kept from before the requests.
    requester->requestIn = {2, 3};
    const double start = clock->Now();
    engine->RunFor(6);
    ASSERT_EQ(requester->frameTimes.size(), 6u);
    const std::vector<double> expected = {0.0, 0.1, 0.1, 0.1, 0.2, 0.3};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(requester->frameTimes[i] - start, expected[i], 1e-9) << "frame " << i + 1;
    // Starting the requested frame uses the request up; if the flag stayed set, the loop would
    // never wait again.
    EXPECT_FALSE(engine->frameRequested());
}

TEST_F(EngineLoopTest, ARequestFromInsideTheWaitBetweenFramesEndsTheWait) {
    // A source whose wait runs a completion (as a finished transfer's) that asks for a frame.
    class CompletingSource : public engine::IoSource {
      public:
        engine::Engine* engine = nullptr;
        std::shared_ptr<engine::ManualClock> clock;
        int waits = 0;
        void Poll() override {}
        // Ignores the timeout and moves only 0.01 s per call, so a wait may return early and the
        // loop has to call again until the deadline. Only the first call asks for a frame.
        void Wait(std::chrono::nanoseconds) override {
            ++waits;
            clock->Advance(0.01);
            if (waits == 1) engine->RequestFrame();
        }
    };
    // Must come before engine.get() below, because it replaces the engine.
    UseClockThatMovesOnlyInWaits();
    CompletingSource source;
    source.engine = engine.get();
    source.clock = clock;
    engine->AddIoSource(&source);
    engine->targetFrameRate = 10;
    auto* requester = SceneObject::Create("Requester")->AddComponent<FrameRequester>();
    const double start = clock->Now();
    engine->RunFor(3);
    ASSERT_EQ(requester->frameTimes.size(), 3u);
    // The second frame follows the request (0.01 s in), not the deadline (0.1 s);
    // the third comes a period after the second.
    EXPECT_NEAR(requester->frameTimes[1] - start, 0.01, 1e-9);
    EXPECT_NEAR(requester->frameTimes[2] - start, 0.11, 1e-6);
    // The source is a local and the engine outlives it, so it has to be taken out before the test
    // returns.
    engine->RemoveIoSource(&source);
}

class Quitter : public engine::Behaviour {
  public:
    int updates = 0;
    void Update() override {
        // Asks to quit once, in the third update, and goes on counting, so a further frame would
        // show as 4.
        if (++updates == 3) engine::Application::Current().Quit();
    }
};

TEST_F(EngineLoopTest, QuitMakesRunReturnAfterTheCurrentFrame) {
    auto* quitter = SceneObject::Create("Quitter")->AddComponent<Quitter>();
    // Has no frame or time limit of its own; only the Quit request makes it return.
    engine->Run();
    EXPECT_EQ(quitter->updates, 3);
    EXPECT_TRUE(engine->application().isQuitRequested());
}

TEST_F(EngineLoopTest, RunForSecondsStopsOnceThatMuchClockTimePassed) {
    engine->targetFrameRate = 10;
    // Both ends count: ten periods of 0.1 s lie between eleven frames.
    engine->RunForSeconds(1.0);
    // Frames at 0, 0.1, ..., 1.0.
    EXPECT_EQ(engine::Time::frameCount(), 11);
}

// Records how the loop services it.
class FakeIoSource : public engine::IoSource {
  public:
    int polls = 0;
    // Atomic because Wakeup is called on the posting thread, while the plain members are touched
    // only by the thread that runs the loop.
    std::atomic<int> wakeups{0};
    std::vector<std::chrono::nanoseconds> waits;
    void Wakeup() override { ++wakeups; }
    std::shared_ptr<engine::ManualClock> clock;
    void Poll() override { ++polls; }
    // Moves the clock by the whole timeout, so a single wait reaches the next frame's deadline.
    void Wait(std::chrono::nanoseconds timeout) override {
        waits.push_back(timeout);
        clock->Advance(std::chrono::duration<double>(timeout).count());
    }
};

TEST_F(EngineLoopTest, PollsIoSourcesOncePerFrameAndWaitsInThemBetweenFrames) {
    UseClockThatMovesOnlyInWaits();

    FakeIoSource source;
    source.clock = clock;
    engine->AddIoSource(&source);
    engine->targetFrameRate = 50;
    // Four frames have three gaps, each 1/50 = 0.02 s, and no wait follows the last frame.
    engine->RunFor(4);
    EXPECT_EQ(source.polls, 4);
    ASSERT_EQ(source.waits.size(), 3u);
    for (auto wait : source.waits) EXPECT_NEAR(std::chrono::duration<double>(wait).count(), 0.02, 1e-6);

    // Work posted for the main thread interrupts a wait in the source.
    std::thread([&] { engine->mainThread().Post([] {}); }).join();
    // The thread was joined, so the post is complete and the count is settled. It also shows that
    // the loop's own waits made no wakeup.
    EXPECT_EQ(source.wakeups.load(), 1);

    engine->RemoveIoSource(&source);
    // This frame runs without the source, so the poll count stays at 4.
    engine->RunFrame();
    EXPECT_EQ(source.polls, 4);
}

TEST_F(EngineLoopTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    std::vector<std::string> order;
    const auto mainThread = std::this_thread::get_id();
    bool ranOnMain = false;
    std::thread poster([&] {
        engine->mainThread().Post([&] {
            ranOnMain = std::this_thread::get_id() == mainThread;
            order.push_back("posted");
        });
    });
    // Joined first, so the work is surely queued before the frame. Posting alone runs nothing,
    // which the empty order below confirms.
    poster.join();
    class First : public engine::Behaviour {
      public:
        std::vector<std::string>* order = nullptr;
        void Update() override { order->push_back("update"); }
    };
    auto* first = SceneObject::Create("First")->AddComponent<First>();
    first->order = &order;
    EXPECT_TRUE(order.empty());
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "update"}));
    EXPECT_TRUE(ranOnMain);
}

TEST_F(EngineLoopTest, TheRendererHookRunsLastInEveryFrame) {
    int renders = 0;
    // A value no count can have, so a hook that never ran is not taken for one that saw zero
    // updates.
    int updatesAtRender = -1;
    class Counter : public engine::Behaviour {
      public:
        int updates = 0;
        void LateUpdate() override { ++updates; }
    };
    auto* counter = SceneObject::Create("Counter")->AddComponent<Counter>();
    engine->renderer = [&] {
        ++renders;
        // The count comes from LateUpdate. A hook that ran before it would see 1 in the second
        // frame, not 2.
        updatesAtRender = counter->updates;
    };
    Frame();
    Frame();
    EXPECT_EQ(renders, 2);
    EXPECT_EQ(updatesAtRender, 2);
}

TEST_F(EngineLoopTest, OnlyOneEngineLivesAtATime) {
    EXPECT_EQ(engine::Engine::Current(), engine.get());
    EXPECT_THROW(MakeEngine(), std::logic_error);
    // The failed construction must leave the living engine registered as the current one.
    EXPECT_EQ(engine::Engine::Current(), engine.get());
    engine.reset();
    EXPECT_EQ(engine::Engine::Current(), nullptr);
    // Time can be read without an engine and gives zero then.
    EXPECT_EQ(engine::Time::time(), 0.0f);
    engine = MakeEngine();
    EXPECT_EQ(engine::Engine::Current(), engine.get());
}

// Where a routine is started does not matter: its first `yield null`
// resumes in the next frame, never in the frame that started it.
engine::Routine NoteFrames(std::vector<int64_t>* frames) {
    // Runs inside StartCoroutine, up to the yield. The vector is passed by pointer and must live
    // until the routine has resumed.
    frames->push_back(engine::Engine::Current()->frameCount());
    co_yield engine::NextFrame{};
    frames->push_back(engine::Engine::Current()->frameCount());
}

class RoutineStarter : public engine::Behaviour {
  public:
    enum class From { Start, Update, LateUpdate };
    From from = From::Start;
    std::vector<int64_t> frames;
    void Start() override { Begin(From::Start); }
    void Update() override { Begin(From::Update); }
    void LateUpdate() override { Begin(From::LateUpdate); }

  private:
    void Begin(From now) {
        // The three events all come through here and just the chosen one starts the routine.
        // Update and LateUpdate repeat in later frames, so the flag keeps it to a single start.
        if (now != from || _started) return;
        _started = true;
        StartCoroutine(NoteFrames(&frames));
    }
    bool _started = false;
};

TEST_F(EngineLoopTest, ARoutineResumesInTheFrameAfterTheOneThatStartedIt) {
    struct Case {
        const char* name;
        RoutineStarter::From from;
    };
    const Case cases[] = {{"Start", RoutineStarter::From::Start},
                          {"Update", RoutineStarter::From::Update},
                          {"LateUpdate", RoutineStarter::From::LateUpdate}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto* starter = SceneObject::Create(test.name)->AddComponent<RoutineStarter>();
        // Set in time because Start runs in the first frame, not inside AddComponent.
        starter->from = test.from;
        // The first frame starts the routine, the second resumes it, and the third shows that
        // nothing more is noted.
        for (int i = 0; i < 3; ++i) Frame();
        ASSERT_EQ(starter->frames.size(), 2u);
        EXPECT_EQ(starter->frames[1], starter->frames[0] + 1);
    }
    // Started between frames (posted work, the game's entry): the next frame resumes it.
    auto* host = SceneObject::Create("Host")->AddComponent<StepCounter>();
    std::vector<int64_t> frames;
    // Nine frames have run by now, so the routine notes 9 at once and 10 in the single frame
    // below.
    host->StartCoroutine(NoteFrames(&frames));
    Frame();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], frames[0] + 1);
}

// Contacts reach a behaviour only after its Start, also when it was made in
// the frame before and touches something at the first physics step.
class StartThenContacts : public engine::Behaviour {
  public:
    std::vector<std::string>* journal = nullptr;
    void Start() override { journal->push_back("Start"); }
    void OnTriggerEnter(engine::Collider&) override { journal->push_back("TriggerEnter"); }
    void OnCollisionEnter(const engine::Collision&) override { journal->push_back("CollisionEnter"); }
};

TEST_F(EngineLoopTest, StartComesBeforeTheFirstContactEvents) {
    struct Case {
        const char* name;
        bool trigger;
        const char* contact;
    };
    const Case cases[] = {{"trigger", true, "TriggerEnter"}, {"collision", false, "CollisionEnter"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        journal.clear();
        auto* zone = SceneObject::Create(std::string("Zone ") + test.name);
        // Neither object is given a position, so the two shapes overlap from the first physics
        // step on.
        zone->AddComponent<engine::BoxCollider>()->isTrigger = test.trigger;
        auto* mover = SceneObject::Create(std::string("Mover ") + test.name);
        mover->AddComponent<engine::SphereCollider>();
        mover->AddComponent<StartThenContacts>()->journal = &journal;
        Frame(0.02);  // one physics step
        // More contact events may follow; only the first two entries matter here.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[0], "Start");
        EXPECT_EQ(journal[1], test.contact);
        engine::Object::Destroy(zone);
        engine::Object::Destroy(mover);
        // Completes both destructions, so the next case's mover cannot touch this zone.
        Frame(0.02);
    }
}

}  // namespace
}  // namespace rovane::engine::test
