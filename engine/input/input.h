// The input state a game reads: keys, mouse buttons, the pointer's position
// and the touches, as of the current frame. Views (the window, the terminal)
// and timelines (input_timeline.h) queue raw events as they arrive; once per
// frame, at a fixed point of the frame loop (engine.cpp), Update() turns the
// events queued since the last frame into the frame's states. A press is
// Down in exactly the frame that takes it and held from then until the frame
// that takes its release, which is Up; a press and its release queued for
// the same frame are taken in two frames (the release one frame later), so
// that a quick tap is seen held once. Repeats of a held key are ignored.
//
// Positions are screen pixels with the origin at the bottom left (the views
// flip their own). The pointer counts as one touch (finger 0) while its
// primary button is held, and in the frames of its press and release.
//
// Owned by the Engine; main thread only.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    // The move since the last frame, in pixels.
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Stationary;
};

class Input {
  public:
    // Mouse buttons 0 (primary), 1 (secondary), 2 (middle).
    static constexpr int MOUSE_BUTTONS = 3;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Queue for the next Update(). Keys that are no KeyCode and buttons out of
    // range are ignored.
    void QueueKey(KeyCode key, bool down);
    void QueuePointerMove(Vector2 position);
    void QueuePointerButton(int button, bool down, Vector2 position);
    // Releases (in the next frame) every key and button held or queued down,
    // for a view that loses its keyboard or closes.
    void QueueReleaseAll();

    // The frame's step: applies the queued events.
    void Update();

    bool GetKey(KeyCode key) const { return Test(_held, key); }
    bool GetKeyDown(KeyCode key) const { return Test(_down, key); }
    bool GetKeyUp(KeyCode key) const { return Test(_up, key); }
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    // True in a frame where any key or mouse button went down.
    bool anyKeyDown() const;
    // True while any key or mouse button is held.
    bool anyKey() const;
    Vector3 mousePosition() const { return _pointer.ToVector3(); }

    int touchCount() const;
    // Throws std::out_of_range for an index not below touchCount().
    Touch GetTouch(int index) const;

    // "Horizontal": -1 for the left arrow or A, +1 for the right arrow or D,
    // 0 for neither or both; "Vertical" likewise with down/S and up/W.
    // Throws std::invalid_argument for another name.
    float GetAxisRaw(std::string_view axis) const;

    // Whether keys also choose and press the buttons on the screen (the
    // launcher's screen). False while the game plays: then its keys go to
    // the game only, and the views leave the keys to dialogs.
    bool screenKeys = true;

    // The current engine's input. Throws std::logic_error without an engine.
    static Input& Current();

  private:
    static constexpr size_t KEY_SLOTS = 512;
    struct Event {
        enum class Kind { Key, Move, Button } kind = Kind::Key;
        KeyCode key = KeyCode::None;
        int button = 0;
        bool down = false;
        Vector2 position;
    };

    static bool Test(const std::bitset<KEY_SLOTS>& keys, KeyCode key);
    // Applies one event; false when it must wait for the next frame.
    bool Apply(const Event& event);

    std::vector<Event> _queue;
    std::bitset<KEY_SLOTS> _held;
    std::bitset<KEY_SLOTS> _down;
    std::bitset<KEY_SLOTS> _up;
    std::bitset<MOUSE_BUTTONS> _buttonsHeld;
    std::bitset<MOUSE_BUTTONS> _buttonsDown;
    std::bitset<MOUSE_BUTTONS> _buttonsUp;
    Vector2 _pointer;
    Vector2 _lastPointer;
    // Whether the last Update() applied events (so Down and Up flags may be set).
    bool _edges = false;
};

}  // namespace rovane::engine
