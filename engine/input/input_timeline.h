// A recorded or written sequence of input events, for headless runs, tests
// and replays: JSON lines, each one event at `t` seconds after the game
// started:
//   {"t":0.5,"key":"LeftArrow","down":true}        a key pressed (false: released)
//   {"t":1.2,"mouse":[640,360]}                    the pointer moves
//   {"t":1.3,"mouse":[640,360],"button":0,"down":true}   a mouse button at a point
// Positions are screen pixels, origin at the bottom left. Empty lines are
// skipped; the events keep the order of their times (equal times: the order
// of the lines). Feed() queues the events that are due into an Input, which
// takes them at its next frame. A plain value; one thread at a time.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector2.h"

namespace rovane::engine {

class Input;

// A line of a timeline that is no event; what() names the line and why.
class InputTimelineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class InputTimeline {
  public:
    struct Event {
        double t = 0;
        enum class Kind { Key, Move, Button } kind = Kind::Key;
        KeyCode key = KeyCode::None;
        int button = 0;
        bool down = false;
        Vector2 position;
        size_t line = 0;  // 1-based, in the text it came from
    };

    InputTimeline() = default;
    // Throws InputTimelineError for the first line that is no event, with
    // `source` (a file name) and its line number.
    static InputTimeline Parse(std::string_view text, const std::string& source = "the input timeline");
    // Throws InputTimelineError when the file cannot be read or a line is bad.
    static InputTimeline ReadFile(const std::string& path);

    // Queues into `input` every event not yet fed with t <= `elapsed`.
    // Returns how many it queued.
    size_t Feed(Input& input, double elapsed);

    const std::vector<Event>& events() const { return _events; }
    bool finished() const { return _next >= _events.size(); }

  private:
    std::vector<Event> _events;
    size_t _next = 0;
};

}  // namespace rovane::engine
