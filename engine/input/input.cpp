/*
 * Turns queued key and pointer events into per-frame state. The Queue functions only append;
 * Update() clears the previous frame's edges and passes the queue through Apply(), which changes
 * the held, down and up bits or refuses an event that must wait for a later frame. Refused events
 * return to the queue in order. The getters read the resulting bits, and the touch functions
 * present mouse button 0 as a single touch.
 */
#include "engine/input/input.h"

#include <stdexcept>
#include <string>

#include "engine/core/engine.h"

namespace rovane::engine {

namespace {

bool ValidButton(int button) {
    return button >= 0 && button < Input::MOUSE_BUTTONS;
}

}  // namespace

bool Input::Test(const std::bitset<KEY_SLOTS>& keys, KeyCode key) {
    // A negative key value becomes a very large size_t, so the one upper bound rejects it too.
    const auto slot = static_cast<size_t>(key);
    return slot < KEY_SLOTS && keys.test(slot);
}

void Input::QueueKey(KeyCode key, bool down) {
    if (!IsKeyCode(static_cast<int32_t>(key))) return;
    _queue.push_back({Event::Kind::Key, key, 0, down, {}});
}

void Input::QueuePointerMove(Vector2 position) {
    _queue.push_back({Event::Kind::Move, KeyCode::None, 0, false, position});
}

void Input::QueuePointerButton(int button, bool down, Vector2 position) {
    if (!ValidButton(button)) return;
    _queue.push_back({Event::Kind::Button, KeyCode::None, button, down, position});
}

// Replays the queue over the held bits to find what will be down once it has been applied. With A
// held and A up, B down queued, a release is added for B but not for A.
void Input::QueueReleaseAll() {
    std::bitset<KEY_SLOTS> keys = _held;
    std::bitset<MOUSE_BUTTONS> buttons = _buttonsHeld;
    for (const Event& event : _queue) {
        if (event.kind == Event::Kind::Key) keys.set(static_cast<size_t>(event.key), event.down);
        if (event.kind == Event::Kind::Button) buttons.set(static_cast<size_t>(event.button), event.down);
    }
    for (size_t slot = 0; slot < KEY_SLOTS; ++slot) {
        if (keys.test(slot)) QueueKey(static_cast<KeyCode>(slot), false);
    }
    for (int button = 0; button < MOUSE_BUTTONS; ++button) {
        if (buttons.test(static_cast<size_t>(button))) QueuePointerButton(button, false, _pointer);
    }
}

void Input::Update() {
    // Taken before any event is applied, so that GetTouch() reports the movement made by this
    // Update().
    _lastPointer = _pointer;
    // A frame without events after one without edges changes nothing.
    if (_edges) {
        _down.reset();
        _up.reset();
        _buttonsDown.reset();
        _buttonsUp.reset();
        _edges = false;
    }
    if (_queue.empty()) return;
    // Set even if the events turn out to be moves only; the cost is one needless clearing in the
    // next frame.
    _edges = true;
    std::vector<Event> events;
    // Leaves _queue empty to collect the events that have to wait, while the loop reads the old
    // list.
    events.swap(_queue);
    // Once one event of a key (or of the pointer) waits, the later ones of the
    // same key (or pointer) wait behind it, so that their order holds.
    std::bitset<KEY_SLOTS> waitingKeys;
    bool pointerWaits = false;
    for (const Event& event : events) {
        // Moves and buttons share one order. A move queued after a waiting release waits as well,
        // so the pointer does not run ahead of that release.
        const bool pointer = event.kind != Event::Kind::Key;
        const bool waits = pointer ? pointerWaits : waitingKeys.test(static_cast<size_t>(event.key));
        // Down, up, down of one key in a single queue takes three updates: the first applies the
        // press, the second the release, the third the second press. The waiting mark also holds
        // back the last press in the first update, where Apply() alone would take it for a repeat.
        if (waits || !Apply(event)) {
            _queue.push_back(event);
            if (pointer) {
                pointerWaits = true;
            } else {
                waitingKeys.set(static_cast<size_t>(event.key));
            }
        }
    }
}

// Returns false when the event has to wait, and true when it was applied or has no effect. A key
// or button gets at most one edge per frame, so its down and up bits are never set together.
bool Input::Apply(const Event& event) {
    switch (event.kind) {
        case Event::Kind::Move:
            _pointer = event.position;
            return true;
        case Event::Kind::Key: {
            const auto slot = static_cast<size_t>(event.key);
            if (event.down) {
                if (_up.test(slot)) return false;   // released in this frame: pressed again in the next
                if (_held.test(slot)) return true;  // a repeat
                _held.set(slot);
                _down.set(slot);
                return true;
            }
            // A release of a key that is not held is dropped without an up edge.
            if (!_held.test(slot)) return true;
            if (_down.test(slot)) return false;  // pressed in this frame: released in the next
            _held.reset(slot);
            _up.set(slot);
            return true;
        }
        case Event::Kind::Button: {
            const auto slot = static_cast<size_t>(event.button);
            if (event.down) {
                if (_buttonsUp.test(slot)) return false;  // released in this frame: pressed again in the next
                // Set only after the check above, so a press that has to wait does not move the
                // pointer early. A repeated press still updates the position.
                _pointer = event.position;
                if (_buttonsHeld.test(slot)) return true;
                _buttonsHeld.set(slot);
                _buttonsDown.set(slot);
                return true;
            }
            if (!_buttonsHeld.test(slot)) return true;
            if (_buttonsDown.test(slot)) return false;
            _pointer = event.position;
            _buttonsHeld.reset(slot);
            _buttonsUp.set(slot);
            return true;
        }
    }
    return true;
}

bool Input::GetMouseButton(int button) const {
    return ValidButton(button) && _buttonsHeld.test(static_cast<size_t>(button));
}

bool Input::GetMouseButtonDown(int button) const {
    return ValidButton(button) && _buttonsDown.test(static_cast<size_t>(button));
}

bool Input::GetMouseButtonUp(int button) const {
    return ValidButton(button) && _buttonsUp.test(static_cast<size_t>(button));
}

bool Input::anyKeyDown() const {
    return _down.any() || _buttonsDown.any();
}

bool Input::anyKey() const {
    return _held.any() || _buttonsHeld.any();
}

int Input::touchCount() const {
    // The frame of the release still counts as a touch, although the button is no longer held, so
    // that callers can see the Ended phase.
    return _buttonsHeld.test(0) || _buttonsDown.test(0) || _buttonsUp.test(0) ? 1 : 0;
}

Touch Input::GetTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        throw std::out_of_range("there is no touch " + std::to_string(index) + " (touchCount is " +
                                std::to_string(touchCount()) + ")");
    }
    Touch touch;
    touch.position = _pointer;
    touch.deltaPosition = {_pointer.x - _lastPointer.x, _pointer.y - _lastPointer.y};
    // The edges go before movement: a touch that begins or ends while the pointer moves reports
    // Began or Ended, with the movement still in deltaPosition.
    if (_buttonsDown.test(0)) {
        touch.phase = TouchPhase::Began;
    } else if (_buttonsUp.test(0)) {
        touch.phase = TouchPhase::Ended;
    } else if (touch.deltaPosition.x != 0 || touch.deltaPosition.y != 0) {
        touch.phase = TouchPhase::Moved;
    }
    return touch;
}

float Input::GetAxisRaw(std::string_view axis) const {
    KeyCode negative[2];
    KeyCode positive[2];
    if (axis == "Horizontal") {
        negative[0] = KeyCode::LeftArrow, negative[1] = KeyCode::A;
        positive[0] = KeyCode::RightArrow, positive[1] = KeyCode::D;
    } else if (axis == "Vertical") {
        negative[0] = KeyCode::DownArrow, negative[1] = KeyCode::S;
        positive[0] = KeyCode::UpArrow, positive[1] = KeyCode::W;
    } else {
        throw std::invalid_argument("the input axis \"" + std::string(axis) +
                                    "\" is not set up (there are \"Horizontal\" and \"Vertical\")");
    }
    const bool left = GetKey(negative[0]) || GetKey(negative[1]);
    const bool right = GetKey(positive[0]) || GetKey(positive[1]);
    // Left alone gives 0 - 1 = -1 and right alone 1; opposite keys held together cancel to 0. Two
    // keys of the same side count once.
    return static_cast<float>(right) - static_cast<float>(left);
}

Input& Input::Current() {
    Engine* engine = Engine::Current();
    // Unlike the Time accessors, which read 0 without an engine, this throws, as it has no Input
    // to return a reference to.
    if (engine == nullptr) throw std::logic_error("input needs a running engine");
    return engine->input();
}

}  // namespace rovane::engine
