// Input timelines: the JSON lines of `rovane run --input`, fed into the input
// at their times, and a clear error for each kind of bad line.
#include "engine/input/input_timeline.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::InputTimeline;
using engine::InputTimelineError;
using engine::KeyCode;

// Feeding needs a live input and frames, hence the engine fixture; the parse errors further down
// do without it.
class InputTimelineTest : public EngineTest {};

TEST_F(InputTimelineTest, EventsReachTheInputAtTheirTimes) {
    // Blank lines are skipped but still counted, a carriage return before the newline is accepted,
    // and the lines need not be in time order: 1.2 stands after 1.3.
    InputTimeline timeline = InputTimeline::Parse(
        "{\"t\":0.5,\"key\":\"LeftArrow\",\"down\":true}\n"
        "\n"
        "{\"t\":0.9,\"key\":\"LeftArrow\",\"down\":false}\r\n"
        "{\"t\":1.3,\"mouse\":[640,360],\"button\":0,\"down\":true}\n"
        "{\"t\":1.2,\"mouse\":[640.5,360]}\n");
    ASSERT_EQ(timeline.events().size(), 4u);
    EXPECT_EQ(timeline.events()[2].line, 5u) << "sorted by time, with their line numbers";
    engine::Input& input = engine->input();

    // Feed queues the events due up to the given time, that time included, and returns how many:
    // none at 0.4, one at exactly 0.5. It only queues them, so a frame must run before the input
    // shows them.
    EXPECT_EQ(timeline.Feed(input, 0.4), 0u);
    EXPECT_EQ(timeline.Feed(input, 0.5), 1u);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftArrow));
    // An event is fed once: the one at 0.5 is not counted again.
    EXPECT_EQ(timeline.Feed(input, 1.0), 1u);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftArrow));
    // Lies between 1.2 and 1.3, so only the plain move is due.
    EXPECT_EQ(timeline.Feed(input, 1.25), 1u);
    Frame();
    EXPECT_EQ(input.mousePosition(), engine::Vector3(640.5f, 360, 0));
    EXPECT_FALSE(timeline.finished());
    // A time far past the last event still delivers it.
    EXPECT_EQ(timeline.Feed(input, 5), 1u);
    EXPECT_TRUE(timeline.finished());
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    // A button event moves the pointer as well.
    EXPECT_EQ(input.mousePosition(), engine::Vector3(640, 360, 0));
}

TEST(InputTimelineErrors, ABadLineIsNamedWithWhyItIsBad) {
    struct Case {
        const char* line;
        const char* why;
    };
    // The messages are compared in full, so a change of wording in the parser must be repeated
    // here. A key name in the wrong case or cut short gets a suggestion, as "Left" does; "Shift"
    // gets none.
    const Case cases[] = {
        {"{\"t\":0.5,\"key\":\"LeftArrow\"", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"key\":\"A\",\"down\":true}", "\"t\" (seconds after the start) is missing"},
        {"{\"t\":-1,\"key\":\"A\",\"down\":true}", "\"t\" must be a number of seconds, 0 or more"},
        {"{\"t\":1,\"key\":\"Leftarrow\",\"down\":true}",
         "unknown key \"Leftarrow\" (did you mean LeftArrow?)"},
        {"{\"t\":1,\"key\":\"Left\",\"down\":true}", "unknown key \"Left\" (did you mean LeftArrow?)"},
        {"{\"t\":1,\"key\":\"space\",\"down\":true}", "unknown key \"space\" (did you mean Space?)"},
        {"{\"t\":1,\"key\":\"Shift\",\"down\":true}", "unknown key \"Shift\""},
        {"{\"t\":1,\"key\":\"A\"}", "a key event needs \"down\" (true or false)"},
        {"{\"t\":1,\"key\":\"A\",\"down\":1}", "\"down\" must be true or false"},
        {"{\"t\":1}", "an event has either \"key\" or \"mouse\""},
        {"{\"t\":1,\"key\":\"A\",\"mouse\":[1,2],\"down\":true}", "an event has either \"key\" or \"mouse\""},
        {"{\"t\":1,\"mouse\":[1]}", "\"mouse\" must be [x, y] in screen pixels"},
        {"{\"t\":1,\"mouse\":[1,2],\"button\":3,\"down\":true}", "\"button\" must be 0, 1 or 2"},
        {"{\"t\":1,\"mouse\":[1,2],\"button\":0}", "a button event needs \"down\" (true or false)"},
        {"{\"t\":1,\"mouse\":[1,2],\"down\":true}", "\"down\" needs a \"button\""},
        {"{\"t\":1,\"key\":\"A\",\"down\":true,\"shift\":true}",
         "unknown member \"shift\" (events have t, key, down, mouse, button)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("{\"t\":0,\"key\":\"Space\",\"down\":true}\n\n") + c.line + "\n";
        try {
            InputTimeline::Parse(text, "moves.jsonl");
            // Reached only if Parse returns; it records the failure and lets the other cases run.
            ADD_FAILURE() << "accepted";
        } catch (const InputTimelineError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("moves.jsonl, line 3: ") + c.why);
        }
    }
}

TEST(InputTimelineErrors, AMissingFileIsNamed) {
    try {
        // The path appears in the message just as it was passed in.
        InputTimeline::ReadFile("no-such-folder/moves.jsonl");
        ADD_FAILURE() << "read";
    } catch (const InputTimelineError& error) {
        EXPECT_EQ(std::string(error.what()), "the input file no-such-folder/moves.jsonl cannot be read");
    }
}

}  // namespace
}  // namespace rovane::engine::test
