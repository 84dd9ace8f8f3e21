// The input state as a game reads it frame by frame: a press Down in exactly
// one frame, held until the frame of its release; taps within one frame;
// repeats; the axes; the pointer as a touch; key names.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::Input;
using engine::KeyCode;

// "D" down this frame, "H" held, "U" up this frame, "-" none.
std::string KeyStates(const Input& input, KeyCode key) {
    // The letters come in the fixed order D, H, U. A fresh press counts as held too and gives
    // "DH"; the frame of a release gives "U" alone.
    std::string state;
    if (input.GetKeyDown(key)) state += "D";
    if (input.GetKey(key)) state += "H";
    if (input.GetKeyUp(key)) state += "U";
    return state.empty() ? "-" : state;
}

// The same notation for a mouse button.
std::string ButtonStates(const Input& input, int button) {
    std::string state;
    if (input.GetMouseButtonDown(button)) state += "D";
    if (input.GetMouseButton(button)) state += "H";
    if (input.GetMouseButtonUp(button)) state += "U";
    return state.empty() ? "-" : state;
}

class InputTest : public EngineTest {
  protected:
    // Looked up on each call, because a test may replace the engine and a kept reference would
    // dangle.
    Input& input() { return engine->input(); }
    // Runs a frame after queueing `queue`, and returns the key's states in it.
    std::string FrameFor(KeyCode key) {
        // The frame must come before the query, since queued events show only once a frame has
        // taken them in.
        Frame();
        return KeyStates(input(), key);
    }
};

TEST_F(InputTest, APressIsDownInOneFrameAndHeldUntilTheFrameOfItsRelease) {
    input().QueueKey(KeyCode::LeftArrow, true);
    EXPECT_EQ(KeyStates(input(), KeyCode::LeftArrow), "-") << "queued events wait for the next frame";
    EXPECT_EQ(FrameFor(KeyCode::LeftArrow), "DH");
    EXPECT_TRUE(input().anyKeyDown());
    EXPECT_EQ(FrameFor(KeyCode::LeftArrow), "H");
    // anyKeyDown() lasts for the frame of the press, while anyKey() stays true until the release.
    EXPECT_FALSE(input().anyKeyDown());
    EXPECT_TRUE(input().anyKey());
    input().QueueKey(KeyCode::LeftArrow, true);  // a repeat
    // A second down event for a held key is no new press, so there is no "D".
    EXPECT_EQ(FrameFor(KeyCode::LeftArrow), "H");
    input().QueueKey(KeyCode::LeftArrow, false);
    EXPECT_EQ(FrameFor(KeyCode::LeftArrow), "U");
    EXPECT_EQ(FrameFor(KeyCode::LeftArrow), "-");
    EXPECT_FALSE(input().anyKey());
    EXPECT_EQ(KeyStates(input(), KeyCode::RightArrow), "-");
}

// Behaviours see the frame's states in every event of the frame, Update included.
TEST_F(InputTest, UpdateSeesTheStatesOfItsFrame) {
    struct Probe : engine::Behaviour {
        std::string* seen = nullptr;
        void Update() override { *seen += KeyStates(Input::Current(), KeyCode::Space) + " "; }
    };
    std::string seen;
    // `seen` is set before the first frame, and so before the first Update, which dereferences it.
    engine::SceneObject::Create("Probe")->AddComponent<Probe>()->seen = &seen;
    Frame();
    input().QueueKey(KeyCode::Space, true);
    Frame();
    Frame();
    input().QueueKey(KeyCode::Space, false);
    Frame();
    // One entry for each of the four frames: before the press, the press, held, the release.
    EXPECT_EQ(seen, "- DH H U ");
}

// Events that reach one frame together keep their meaning: a tap is seen held
// once, a release and a new press are two frames, other keys are not held up.
TEST_F(InputTest, EventsOfOneFrameAreSpreadSoThatNoneIsLost) {
    struct Case {
        const char* name;
        // Whether Space is already held, with its press a frame old, when the events are queued.
        bool heldBefore;
        std::vector<bool> presses;  // of Space, in the order queued
        // The states of Space in successive frames, the first being the one right after queueing.
        std::vector<std::string> frames;
    };
    // A key changes state at most once per frame, and what is left waits for the next. Two taps
    // are four changes and fill four frames: "DH", "U", "DH", "U". Events that change nothing take
    // no frame of their own, so a press with two repeats is "DH", then "H".
    const Case cases[] = {
        {"a tap", false, {true, false}, {"DH", "U", "-"}},
        {"two taps", false, {true, false, true, false}, {"DH", "U", "DH", "U", "-"}},
        {"a release and a new press", true, {false, true}, {"U", "DH", "H"}},
        {"a press and its repeats", false, {true, true, true}, {"DH", "H"}},
        {"a release of a key not held", false, {false}, {"-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Destroys the old engine first. Assigning the new one directly would construct it while
        // the old one still lives.
        engine = nullptr;
        engine = MakeEngine();
        if (c.heldBefore) {
            input().QueueKey(KeyCode::Space, true);
            Frame();
        }
        for (bool down : c.presses) input().QueueKey(KeyCode::Space, down);
        // Queued behind all the events of Space, yet down in the first frame: the spreading is per
        // key.
        input().QueueKey(KeyCode::W, true);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(FrameFor(KeyCode::Space), c.frames[i]);
            EXPECT_EQ(KeyStates(input(), KeyCode::W), i == 0 ? "DH" : "H") << "another key waits for nothing";
        }
    }
}

TEST_F(InputTest, TheAxesFollowTheArrowsAndWasd) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal;
        float vertical;
    };
    // Arrows and letters feed the same two axes, and opposite directions cancel: LeftArrow gives
    // -1 and D gives +1, together 0. Other keys, like Space, add nothing.
    const Case cases[] = {
        {{}, 0, 0},
        {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A}, -1, 0},
        {{KeyCode::RightArrow}, 1, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::LeftArrow, KeyCode::D}, 0, 0},
        {{KeyCode::UpArrow}, 0, 1},
        {{KeyCode::W}, 0, 1},
        {{KeyCode::DownArrow}, 0, -1},
        {{KeyCode::S, KeyCode::RightArrow}, 1, -1},
        {{KeyCode::Space}, 0, 0},
    };
    for (const Case& c : cases) {
        // Lets go of the previous case's keys in a frame of their own. Without that frame, a key
        // held in both cases, such as D, would have its new press put off to a later frame.
        input().QueueReleaseAll();
        Frame();
        for (KeyCode key : c.held) input().QueueKey(key, true);
        Frame();
        std::string held;
        for (KeyCode key : c.held) held += std::string(engine::KeyCodeName(key)) + " ";
        SCOPED_TRACE(held);
        EXPECT_EQ(input().GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(input().GetAxisRaw("Vertical"), c.vertical);
    }
    // An unknown axis name throws; it does not read as 0.
    EXPECT_THROW(input().GetAxisRaw("Jump"), std::invalid_argument);
}

TEST_F(InputTest, ThePointerMovesPressesAndCountsAsOneTouch) {
    input().QueuePointerMove({640, 360});
    Frame();
    EXPECT_EQ(input().mousePosition(), engine::Vector3(640, 360, 0));
    EXPECT_EQ(input().touchCount(), 0) << "a pointer that only moves is no touch";
    EXPECT_THROW(input().GetTouch(0), std::out_of_range);

    // A button event carries its own position, so the pointer jumps to (100, 50) without a move
    // event.
    input().QueuePointerButton(0, true, {100, 50});
    Frame();
    EXPECT_EQ(ButtonStates(input(), 0), "DH");
    EXPECT_EQ(ButtonStates(input(), 1), "-");
    EXPECT_TRUE(input().anyKeyDown());
    EXPECT_EQ(input().mousePosition(), engine::Vector3(100, 50, 0));
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(input().GetTouch(0).fingerId, 0);

    Frame();
    // A frame without pointer events turns Began into Stationary.
    EXPECT_EQ(input().GetTouch(0).phase, engine::TouchPhase::Stationary);
    input().QueuePointerMove({110, 70});
    Frame();
    const engine::Touch moved = input().GetTouch(0);
    EXPECT_EQ(moved.phase, engine::TouchPhase::Moved);
    EXPECT_EQ(moved.position, engine::Vector2(110, 70));
    // Measured from the position in the previous frame: 110 - 100 = 10 and 70 - 50 = 20.
    EXPECT_EQ(moved.deltaPosition, engine::Vector2(10, 20));

    input().QueuePointerButton(0, false, {120, 70});
    Frame();
    EXPECT_EQ(ButtonStates(input(), 0), "U");
    // The touch still exists in the frame of its release, so that Ended can be read, and is gone
    // one frame later.
    EXPECT_EQ(input().GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_EQ(input().GetTouch(0).position, engine::Vector2(120, 70));
    Frame();
    EXPECT_EQ(input().touchCount(), 0);

    // A click within one frame: pressed there, released (where it was released) in the next.
    input().QueuePointerButton(1, true, {5, 5});
    input().QueuePointerButton(1, false, {6, 6});
    Frame();
    EXPECT_EQ(ButtonStates(input(), 1), "DH");
    // The release is put off to the next frame and its position with it, so (6, 6) does not show
    // yet.
    EXPECT_EQ(input().mousePosition(), engine::Vector3(5, 5, 0));
    Frame();
    EXPECT_EQ(ButtonStates(input(), 1), "U");
    EXPECT_EQ(input().mousePosition(), engine::Vector3(6, 6, 0));
    // Button numbers out of range read as not pressed, whereas GetTouch throws for a bad index.
    EXPECT_FALSE(input().GetMouseButton(7));
    EXPECT_FALSE(input().GetMouseButtonDown(-1));
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeldOrQueued) {
    input().QueueKey(KeyCode::A, true);
    input().QueuePointerButton(0, true, {1, 1});
    Frame();
    input().QueueKey(KeyCode::F5, true);
    // A is already held and goes up in the next frame. F5 is only queued, so it is treated as a
    // tap: "DH" first, then "U" a frame later.
    input().QueueReleaseAll();
    Frame();
    EXPECT_EQ(KeyStates(input(), KeyCode::A), "U");
    EXPECT_EQ(KeyStates(input(), KeyCode::F5), "DH");
    EXPECT_EQ(ButtonStates(input(), 0), "U");
    Frame();
    EXPECT_EQ(KeyStates(input(), KeyCode::F5), "U");
    Frame();
    EXPECT_FALSE(input().anyKey());
}

TEST(KeyCodeNames, EveryKeyHasAUniqueNameThatParsesBack) {
    int keys = 0;
    // Walks the numeric values, so a newly added key below 600 is covered by itself and changes
    // the count checked after the loop.
    for (int32_t value = 0; value < 600; ++value) {
        if (!engine::IsKeyCode(value)) continue;
        ++keys;
        const auto key = static_cast<KeyCode>(value);
        const std::string_view name = engine::KeyCodeName(key);
        // This also proves the names unique: if two keys shared one, parsing could return only one
        // of them and the other would fail here.
        ASSERT_EQ(engine::ParseKeyCode(name), key) << name;
    }
    // 26 letters, 10 digits, 4 arrows, 6 modifiers, 12 function keys, 5 others.
    EXPECT_EQ(keys, 63);
    EXPECT_EQ(engine::ParseKeyCode("LeftArrow"), KeyCode::LeftArrow);
    EXPECT_EQ(engine::ParseKeyCode("Alpha7"), KeyCode::Alpha7);
    EXPECT_EQ(engine::ParseKeyCode("F12"), KeyCode::F12);
    // Parsing is case-sensitive, and "None" does not count as a key name.
    EXPECT_EQ(engine::ParseKeyCode("leftarrow"), std::nullopt);
    EXPECT_EQ(engine::ParseKeyCode("None"), std::nullopt);
    EXPECT_EQ(engine::ParseKeyCode("F13"), std::nullopt);
}

}  // namespace
}  // namespace rovane::engine::test
