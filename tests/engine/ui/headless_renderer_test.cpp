// The headless renderer: label lines on change (not per frame, at most one
// per interval per label), progress in steps, dialogs written and answered by
// the policy or by lines of input.
#include "engine/ui/headless_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::DialogAnswer;
using engine::HeadlessRenderer;
using engine::SceneObject;

// The returned component lives on the new object, so a test must not use it after that object, or
// the parent passed in, is destroyed. A null parent is not used here; the callers pass the object
// the label should hang under.
engine::Text* AddLabel(SceneObject* parent, const std::string& name, const std::string& text) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->AddComponent<engine::RectTransform>();
    auto* label = object->AddComponent<engine::Text>();
    label->text = text;
    return label;
}

// The caption is a Text component on a child object, not on the button itself. A renderer that
// reported each Text it found would therefore print captions as messages, which
// LabelIsWrittenWhenItChangesNotEveryFrame checks against.
engine::Button* AddButton(SceneObject* parent, const std::string& name, const std::string& caption) {
    SceneObject* object = SceneObject::Create(name, parent);
    object->AddComponent<engine::RectTransform>();
    auto* button = object->AddComponent<engine::Button>();
    AddLabel(object, "Text", caption);
    return button;
}

// A two-button dialog whose buttons record their presses and close it.
struct TestDialog {
    SceneObject* root = nullptr;
    engine::Dialog* dialog = nullptr;
    std::vector<std::string> presses;

    // Adds the `ok` button before the `no` button, and the tests count on that order: the Ok
    // policy is expected to press the first one and No the last. The listeners capture `this`, so
    // the struct has to stay in place, neither moved nor gone, for as long as its buttons can be
    // pressed.
    void Build(const std::string& title, const std::string& content, const std::string& ok,
               const std::string& no, bool closeOnPress = true) {
        root = SceneObject::Create("MessageBox");
        root->AddComponent<engine::RectTransform>();
        dialog = root->AddComponent<engine::Dialog>();
        AddLabel(root, "Title", title);
        AddLabel(SceneObject::Create("Content", root), "Text", content);
        SceneObject* buttons = SceneObject::Create("Buttons", root);
        for (const std::string& caption : {ok, no}) {
            AddButton(buttons, caption, caption)->onClick.AddListener([this, caption, closeOnPress] {
                presses.push_back(caption);
                // With closeOnPress false the box stays active after its answer, which lets a test
                // see whether later frames would answer it a second time.
                if (closeOnPress) root->SetActive(false);
            });
        }
    }
    // MarkShown is what starts a new showing. Calling Show on a box that is still active changes
    // nothing about its active state, yet DialogIsAnsweredOncePerShowing expects a second answer
    // from it.
    void Show() {
        root->SetActive(true);
        dialog->MarkShown();
    }
};

class HeadlessRendererTest : public engine::test::EngineTest {
  protected:
    // gtest builds a new fixture for each test, so the registration runs before the test body adds
    // its first UI component.
    HeadlessRendererTest() { engine::RegisterUiTypes(); }

    // Wires a renderer to `lines` and `input` and makes it the engine's renderer. A second call
    // replaces the first renderer, and with it the label state, the dialog counts and the
    // answered() list, but leaves `lines` and `input` as they are, so tests that loop over cases
    // clear those themselves.
    HeadlessRenderer& Make(DialogAnswer answer = DialogAnswer::Ok) {
        engine::HeadlessRendererOptions options;
        options.answer = answer;
        options.writeLine = [this](const std::string& line) { lines.push_back(line); };
        options.readLine = [this]() -> std::optional<std::string> {
            // An empty optional stands for the end of input, unlike an empty string, which is a
            // line that names no button and gets another prompt.
            if (input.empty()) return std::nullopt;
            std::string line = input.front();
            input.pop_front();
            return line;
        };
        renderer = std::make_unique<HeadlessRenderer>(std::move(options));
        // The hook looks up the `renderer` member at each frame instead of holding a pointer to
        // one renderer, so a replaced renderer is picked up. It also means the member may not be
        // null while the hook is set.
        engine->renderer = [this] { renderer->Render(); };
        return *renderer;
    }

    std::vector<std::string> lines;
    std::deque<std::string> input;
    // Declared after `lines` and `input` so that it is destroyed before them: members go in
    // reverse order, and the renderer's callbacks write to and read from both.
    std::unique_ptr<HeadlessRenderer> renderer;
};

TEST_F(HeadlessRendererTest, LabelIsWrittenWhenItChangesNotEveryFrame) {
    Make();
    SceneObject* screen = SceneObject::Create("Screen");
    engine::Text* message = AddLabel(screen, "Message", "Checking the version information...  ");
    AddButton(screen, "Start", "Start");
    // Five frames with the same text must add one line in total. The same loop runs again after
    // the change, so ten frames give two lines.
    for (int i = 0; i < 5; ++i) Frame(0.1);
    message->text = "Update complete";
    for (int i = 0; i < 5; ++i) Frame(0.1);

    // The button's caption belongs to the button and is not a message.
    EXPECT_EQ(lines, (std::vector<std::string>{"Checking the version information...  ", "Update complete"}));
}

// The three texts differ in their counts, so the first is written and the others wait for the
// interval to pass. 1MB is replaced by 2MB while it waits and is never written: one pending text
// is kept per label, the latest.
TEST_F(HeadlessRendererTest, FastChangingLabelGetsOneLinePerIntervalWithItsLatestText) {
    HeadlessRenderer& headless = Make();
    engine::Text* message = AddLabel(SceneObject::Create("Screen"), "Message", "downloading...0B/3MB");
    Frame(0.1);
    message->text = "downloading...1MB/3MB";
    Frame(0.1);
    message->text = "downloading...2MB/3MB";
    Frame(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"downloading...0B/3MB"}));

    // No text changes in this frame, so the line can come only from the text held back earlier. A
    // renderer that looked just at changes would lose the last count of a label that stops moving.
    Frame(0.5);  // 0.8 s after the first line, the text unchanged since
    EXPECT_EQ(lines.back(), "downloading...2MB/3MB");
    EXPECT_EQ(lines.size(), 2u);

    message->text = "downloading...3MB/3MB";
    Frame(0.1);
    EXPECT_EQ(lines.size(), 2u);
    // Flush writes a held text without waiting for the interval. The 3MB text was set a moment
    // after the 2MB line and would otherwise still be waiting.
    headless.Flush();
    EXPECT_EQ(lines.back(), "downloading...3MB/3MB");
    // With nothing held, neither a second flush nor a frame well past the interval may repeat the
    // line, so a flushed text has to be remembered as written.
    headless.Flush();
    Frame(1.0);
    EXPECT_EQ(lines.size(), 3u) << "a flushed text is not written again";
}

// A change of words skips the interval, while a change of counts waits, and a unit that goes from
// 0B to 1MB still passes as a count. All frames here are 0.02 s apart, about 0.14 s in total, so
// no line can owe itself to elapsed time. 1MB is held, 3MB takes its place, and "Update complete"
// first brings out 3MB and then itself, which keeps the last count in the output and in order.
TEST_F(HeadlessRendererTest, NewWordsAreWrittenAtOnceAfterTheCountTheyReplace) {
    Make();
    engine::Text* message = AddLabel(SceneObject::Create("Screen"), "Message", "Copying files /data/DLC/res");
    const char* texts[] = {"Obtaining version information...",
                           "downloading...0B/3MB, speed：0B/s",
                           "downloading...1MB/3MB, speed：2MB/s",
                           "downloading...3MB/3MB, speed：2MB/s",
                           "Update complete",
                           "Initializing"};
    Frame(0.02);
    for (const char* text : texts) {
        message->text = text;
        Frame(0.02);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Copying files /data/DLC/res", "Obtaining version information...",
                         "downloading...0B/3MB, speed：0B/s", "downloading...3MB/3MB, speed：2MB/s",
                         "Update complete", "Initializing"}));
}

// Sets its label's texts one after another within its own Update, as the
// launcher does when one frame completes the downloads and starts the scene load.
class MessageSender : public engine::Behaviour {
  public:
    engine::Text* label = nullptr;
    std::vector<std::string> texts;

    // Goes through SetText so that listeners of onTextChanged hear each text in turn. A renderer
    // that read the label once per frame would find just the last one. The list is emptied
    // afterwards so that the next frame does not send the texts again.
    void Update() override {
        for (const std::string& text : texts) label->SetText(text);
        texts.clear();
    }
};

TEST_F(HeadlessRendererTest, MessagesSetWithinOneFrameAreAllWritten) {
    Make();
    SceneObject* screen = SceneObject::Create("Screen");
    engine::Text* message = AddLabel(screen, "Message", "Checking the version information...  ");
    auto* sender = screen->AddComponent<MessageSender>();
    sender->label = message;
    // The renderer has to meet the label in a frame before it can listen to it. The sender's list
    // is still empty here, so its Update does nothing.
    Frame();
    sender->texts = {"Update complete", "Initializing"};
    Frame();
    // One more frame after the messages shows that lines written from the change event are not
    // written again by the regular pass over the labels.
    Frame();

    EXPECT_EQ(message->text, "Initializing");
    EXPECT_EQ(lines, (std::vector<std::string>{"Checking the version information...  ", "Update complete",
                                               "Initializing"}));
}

// Steps run without a frame between them, so lines during the steps come from the text change
// event itself and not from Render. One frame follows at the end.
TEST_F(HeadlessRendererTest, SetTextKeepsTheCountingRule) {
    struct Step {
        double advance;  // seconds of real time before the text is set
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> lines;  // after the steps and one more frame 0.1 s later
    };
    // In the first case the final frame comes 0.3 s after the 0B line and the count is still held,
    // so one line results. In the second, 1MB is held at 0.2 s, and at 0.7 s the interval has
    // passed, so 2MB is written at once and 1MB is dropped. In the third, new words push out the
    // held 3MB before themselves. In the last, setting the same text again is no change.
    const Case cases[] = {
        {"CountsWithinTheIntervalWaitForTheNextFrameAfterIt",
         {{0, "downloading...0B/3MB"}, {0.1, "downloading...1MB/3MB"}, {0.1, "downloading...2MB/3MB"}},
         {"downloading...0B/3MB"}},
        {"ACountAfterTheIntervalIsWrittenAtOnce",
         {{0, "downloading...0B/3MB"}, {0.2, "downloading...1MB/3MB"}, {0.5, "downloading...2MB/3MB"}},
         {"downloading...0B/3MB", "downloading...2MB/3MB"}},
        {"NewWordsComeAfterTheLatestCountTheyReplace",
         {{0, "downloading...0B/3MB"},
          {0.1, "downloading...3MB/3MB"},
          {0, "Update complete"},
          {0, "Initializing"}},
         {"downloading...0B/3MB", "downloading...3MB/3MB", "Update complete", "Initializing"}},
        {"TheSameTextTwiceIsOneLine",
         {{0, "Initializing"}, {0.1, "Initializing"}, {0, "Loading the game scene"}},
         {"Initializing", "Loading the game scene"}},
    };
    for (const Case& c : cases) {
        lines.clear();
        Make();
        SceneObject* screen = SceneObject::Create("Screen");
        engine::Text* message = AddLabel(screen, "Message", "Obtaining version information...");
        // Lets the renderer find the label and start listening; the line for the starting text is
        // then dropped so that the expected lists cover the steps alone. That text has other words
        // than each first step, so the first step is written at once.
        Frame();
        lines.clear();
        for (const Step& step : c.steps) {
            clock->Advance(step.advance);
            message->SetText(step.text);
        }
        Frame(0.1);
        EXPECT_EQ(lines, c.lines) << c.name;
        // Takes the label away before the next case builds its own, or the next renderer would
        // report both. A count still held, as in the first case, is written at this point, and the
        // clearing of `lines` in the next round removes it.
        engine::Object::Destroy(screen);
        Frame();
    }
}

// New words are normally written at once, but not for a label on an inactive object. The text is
// not lost either: the first frame after the object is active again finds that it differs from the
// last line written.
TEST_F(HeadlessRendererTest, HiddenLabelChangedBySetTextIsWrittenWhenShown) {
    Make();
    SceneObject* screen = SceneObject::Create("Screen");
    engine::Text* message = AddLabel(screen, "Message", "Obtaining version information...");
    Frame();
    screen->SetActive(false);
    message->SetText("Update complete");
    EXPECT_EQ(lines, (std::vector<std::string>{"Obtaining version information..."}));
    screen->SetActive(true);
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"Obtaining version information...", "Update complete"}));
}

// Only a label that is shown (active in the hierarchy and enabled) is
// written: a count held back by the interval is not written while its label
// is hidden, neither by a flush (before a dialog, at the end of a run) nor
// by a frame; once shown again, its latest text follows.
TEST_F(HeadlessRendererTest, AHeldTextOfAHiddenLabelIsNotWritten) {
    struct Case {
        const char* name;
        // A label can be hidden in two ways, through its object's active state or its own enabled
        // flag, and a check of just one of them would let the other case write.
        bool hideObject;  // else the label itself is disabled
    };
    const Case cases[] = {{"object inactive", true}, {"label disabled", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        lines.clear();
        HeadlessRenderer& headless = Make();
        SceneObject* screen = SceneObject::Create("Screen");
        engine::Text* message = AddLabel(screen, "Message", "downloading...0B/3MB");
        Frame(0.1);
        message->SetText("downloading...1MB/3MB");  // held: it only counts on
        if (test.hideObject) {
            screen->SetActive(false);
        } else {
            message->SetEnabled(false);
        }
        // Two separate paths could write the held count: the flush, which ignores the interval,
        // and a frame of 1.0 s, which outlasts it. Both have to check that the label is shown.
        headless.Flush();
        Frame(1.0);
        EXPECT_EQ(lines, (std::vector<std::string>{"downloading...0B/3MB"}));
        if (test.hideObject) {
            screen->SetActive(true);
        } else {
            message->SetEnabled(true);
        }
        Frame(1.0);
        EXPECT_EQ(lines, (std::vector<std::string>{"downloading...0B/3MB", "downloading...1MB/3MB"}));
        // Removes the label at once, so the next case's renderer does not find it beside its own;
        // no frame runs in between.
        engine::Object::DestroyImmediate(screen);
    }
}

TEST_F(HeadlessRendererTest, DestroyedRendererStopsListening) {
    Make();
    engine::Text* message = AddLabel(SceneObject::Create("Screen"), "Message", "Initializing");
    Frame();
    // One frame must subscribe exactly once. Without this check the count of zero below could also
    // mean that the renderer had never listened.
    ASSERT_EQ(message->onTextChanged.ListenerCount(), 1u);
    // The hook dereferences the `renderer` member, so it is removed before the member is reset.
    engine->renderer = nullptr;
    renderer.reset();
    // The renderer's destructor has to take its listener off the label, which lives on in the
    // scene; a listener left behind would call into a destroyed renderer at the next SetText.
    EXPECT_EQ(message->onTextChanged.ListenerCount(), 0u);
    message->SetText("Loading the game scene");
    EXPECT_EQ(lines, (std::vector<std::string>{"Initializing"}));
}

// 3/4 differs from 0/4 only in its count, so it is still held when the screen is destroyed. The
// renderer can then no longer read it from the label and has to write the copy it kept. Contrast a
// hidden label, whose held text waits until it is shown again.
TEST_F(HeadlessRendererTest, TextHeldBackIsWrittenWhenItsLabelGoesAway) {
    Make();
    SceneObject* screen = SceneObject::Create("Screen");
    engine::Text* message = AddLabel(screen, "Message", "Copying files：0/4");
    Frame(0.1);
    message->text = "Copying files：3/4";
    Frame(0.1);
    engine::Object::Destroy(screen);
    Frame(0.1);
    // A second frame after the label has gone checks that the held text is written once and then
    // forgotten.
    Frame(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"Copying files：0/4", "Copying files：3/4"}));
}

// The start at 0 gives no line, nor do 0.01 and 0.05. 0.1 is the first step, 0.12 and 0.19 are too
// close to it, 0.55 is the next and 0.56 again too close. The second 1.0 is no change, and the
// fall back to 0 is written like a rise.
TEST_F(HeadlessRendererTest, ProgressIsWrittenInSteps) {
    Make();
    SceneObject* object = SceneObject::Create("Progress");
    auto* slider = object->AddComponent<engine::Slider>();
    for (float value : {0.0f, 0.01f, 0.05f, 0.1f, 0.12f, 0.19f, 0.55f, 0.56f, 1.0f, 1.0f, 0.0f}) {
        slider->SetValue(value);
        Frame(0.02);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[##------------------]  10%",
                         "[###########---------]  55%",
                         "[####################] 100%",
                         "[--------------------]   0%",
                     }));
}

// The bar has 20 cells and both cells and percent round down: 0.25 fills 5 cells, and 0.999 gives
// 19 cells and 99%, so 100% appears only for a finished bar. Values outside 0 to 1 are clamped.
// NaN needs its own handling, since comparisons with it are false and converting it to an integer
// is undefined; it shows as 0%.
TEST(HeadlessRendererProgressLine, Cases) {
    struct Case {
        float value;
        const char* line;
    };
    const Case cases[] = {
        {0.0f, "[--------------------]   0%"},
        {0.25f, "[#####---------------]  25%"},
        {0.999f, "[###################-]  99%"},
        {1.0f, "[####################] 100%"},
        {1.5f, "[####################] 100%"},
        {-2.0f, "[--------------------]   0%"},
        {std::numeric_limits<float>::quiet_NaN(), "[--------------------]   0%"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeadlessRenderer::ProgressLine(c.value), c.line) << c.value;
}

TEST_F(HeadlessRendererTest, DialogIsWrittenAndAnsweredByThePolicy) {
    struct Case {
        DialogAnswer policy;
        const char* pressed;
    };
    for (const Case& c : {Case{DialogAnswer::Ok, "RETRY"}, Case{DialogAnswer::No, "EXIT"}}) {
        lines.clear();
        HeadlessRenderer& headless = Make(c.policy);
        TestDialog box;
        box.Build("NOTICE", "Check the network connection status", "RETRY", "EXIT");
        box.Show();
        Frame();
        EXPECT_EQ(box.presses, (std::vector<std::string>{c.pressed}));
        // Stops the test here if lines are missing, since the checks below index into the vector.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "[dialog] NOTICE: Check the network connection status [RETRY] [EXIT]");
        EXPECT_EQ(lines[1], std::string("[dialog] answered ") + c.pressed);
        ASSERT_EQ(headless.answered().size(), 1u);
        EXPECT_EQ(headless.answered()[0].answer, c.pressed);
        // `answer` holds the pressed button's caption and `ok` whether it was the accepting one,
        // so a reader of the list need not know the captions.
        EXPECT_EQ(headless.answered()[0].ok, c.policy == DialogAnswer::Ok);
        // The listeners point at `box`, which ends with this round of the loop, so its scene
        // object is removed first.
        engine::Object::Destroy(box.root);
        Frame();
    }
}

TEST_F(HeadlessRendererTest, DialogIsAnsweredOncePerShowing) {
    HeadlessRenderer& headless = Make(DialogAnswer::Ok);
    TestDialog box;
    box.Build("Notice", "stays open", "sure", "exit", /*closeOnPress=*/false);
    box.Show();
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(box.presses.size(), 1u);
    // The box is still active here, as its buttons do not close it, so the renderer has to tell
    // this showing from the last by something other than the active state.
    box.Show();  // shown again (a pooled box reused)
    Frame();
    EXPECT_EQ(box.presses, (std::vector<std::string>{"sure", "sure"}));
    EXPECT_EQ(headless.answered().size(), 2u);
}

// `ok` retries a dialog of one kind a few times, then gives up with the last
// button, so a run against a server that stays down ends.
TEST_F(HeadlessRendererTest, AutomaticAnswersToOneKindOfDialogAreBounded) {
    struct Shown {
        const char* title;
        std::string content;
        const char* pressed;
        bool gaveUp;
    };
    // Dialogs are of one kind when title and content match apart from their numbers: ports 40001,
    // 40002 and 40003 are three of a kind and use up the three retries, so 40004 and 40005 get
    // EXIT. The 404 dialog in between neither adds to that count nor resets it. The last row's
    // title differs in case alone, and that makes it a new kind with a fresh count.
    const Shown sequence[] = {
        {"Notice", "Failed to obtain the server version. Procedure：port 40001", "RETRY", false},
        {"Notice", "Failed to obtain the server version. Procedure：port 40002", "RETRY", false},
        // Another kind of dialog has its own count.
        {"Notice", "The download keeps failing：HTTP/1.1 404 Not Found", "RETRY", false},
        {"Notice", "Failed to obtain the server version. Procedure：port 40003", "RETRY", false},
        {"Notice", "Failed to obtain the server version. Procedure：port 40004", "EXIT", true},
        {"Notice", "Failed to obtain the server version. Procedure：port 40005", "EXIT", true},
        {"NOTICE", "Failed to obtain the server version. Procedure：port 40006", "RETRY", false},
    };
    // One renderer serves all rows, because the counts belong to it; a new one per row would start
    // again from zero and never give up.
    HeadlessRenderer& headless = Make(DialogAnswer::Ok);
    size_t index = 0;
    for (const Shown& shown : sequence) {
        lines.clear();
        TestDialog box;
        box.Build(shown.title, shown.content, "RETRY", "EXIT");
        box.Show();
        Frame();
        EXPECT_EQ(box.presses, (std::vector<std::string>{shown.pressed})) << index;
        ASSERT_EQ(headless.answered().size(), index + 1);
        EXPECT_EQ(headless.answered().back().gaveUp, shown.gaveUp) << index;
        // `lines` is cleared for each dialog, so the notice is expected with each answer past the
        // bound, not just with the first.
        EXPECT_EQ(
            std::count(lines.begin(), lines.end(), "[dialog] no more automatic answers after 3 of this kind"),
            shown.gaveUp ? 1 : 0)
            << index;
        engine::Object::Destroy(box.root);
        Frame();
        ++index;
    }
}

TEST_F(HeadlessRendererTest, WithoutABoundOkAlwaysPressesTheFirstButton) {
    engine::HeadlessRendererOptions options;
    // Zero means no bound, not zero answers: ten dialogs of one kind, well past the three that
    // Make's renderer allows, are all answered with RETRY.
    options.automaticAnswers = 0;
    HeadlessRenderer headless(std::move(options));
    engine->renderer = [&headless] { headless.Render(); };
    for (int i = 0; i < 10; ++i) {
        TestDialog box;
        box.Build("Notice", "again", "RETRY", "EXIT");
        box.Show();
        Frame();
        EXPECT_EQ(box.presses, (std::vector<std::string>{"RETRY"})) << i;
        engine::Object::Destroy(box.root);
        Frame();
    }
    // The hook refers to the local renderer, so it has to be taken away before that goes out of
    // scope.
    engine->renderer = nullptr;
}

TEST_F(HeadlessRendererTest, AskReadsAnswersUntilOneNamesAButton) {
    struct Case {
        std::vector<std::string> input;
        const char* pressed;
        // Counts the prompt lines. One is written before each read, including the read that finds
        // the end of input, so an empty input still gives 1.
        size_t prompts;
    };
    // Answers may be a caption, its first letter, a position counted from 1, or `ok`, without
    // regard to case or outer spaces. In the fifth row "maybe", "7" and the empty line name no
    // button and each brings another prompt, and "r" is taken at the fourth.
    const Case cases[] = {
        {{"e"}, "EXIT", 1},
        {{"retry"}, "RETRY", 1},
        {{"  2 "}, "EXIT", 1},
        {{"ok"}, "RETRY", 1},
        {{"maybe", "7", "", "r"}, "RETRY", 4},
        {{}, "EXIT", 1},  // end of input presses the last button
    };
    for (const Case& c : cases) {
        lines.clear();
        // Replaces what is left in the queue, so that an answer one case did not read cannot reach
        // the next.
        input.assign(c.input.begin(), c.input.end());
        Make(DialogAnswer::Ask);
        TestDialog box;
        box.Build("Notice", "Failed to obtain the server version. Procedure：timeout", "RETRY", "EXIT");
        box.Show();
        Frame();
        EXPECT_EQ(box.presses, (std::vector<std::string>{c.pressed})) << c.input.size();
        size_t prompts = 0;
        for (const std::string& line : lines) prompts += line == "[dialog] answer [RETRY] [EXIT]?";
        EXPECT_EQ(prompts, c.prompts);
        engine::Object::Destroy(box.root);
        Frame();
    }
}

TEST_F(HeadlessRendererTest, MessagesBeforeADialogAreWrittenBeforeIt) {
    Make(DialogAnswer::No);
    engine::Text* message =
        AddLabel(SceneObject::Create("Screen"), "Message", "Obtaining version information...");
    Frame(0.1);
    // The new message and the dialog appear within the same frame. The message has to come out
    // first, so that the log shows what led to the dialog.
    message->text = "Initializing";
    TestDialog box;
    box.Build("Notice", "Initialization exception：no manifest", "Confirm", "Cancel");
    box.Show();
    Frame(0.1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Initializing");
    EXPECT_EQ(lines[2].rfind("[dialog] Notice: Initialization exception", 0), 0u);
}

// Case does not matter, but nothing beyond the three words is accepted: "yes" and the empty string
// give no value instead of falling back to a default policy.
TEST(HeadlessRendererParse, Answers) {
    EXPECT_EQ(engine::ParseDialogAnswer("ok"), DialogAnswer::Ok);
    EXPECT_EQ(engine::ParseDialogAnswer("NO"), DialogAnswer::No);
    EXPECT_EQ(engine::ParseDialogAnswer("Ask"), DialogAnswer::Ask);
    EXPECT_FALSE(engine::ParseDialogAnswer("yes"));
    EXPECT_FALSE(engine::ParseDialogAnswer(""));
}

TEST(UiSnapshotMatchButton, Cases) {
    // The button pointers are null because matching works on the captions alone.
    std::vector<engine::UiButtonView> buttons = {{nullptr, "RETRY"}, {nullptr, "EXIT"}};
    std::vector<engine::UiButtonView> alike = {{nullptr, "sure"}, {nullptr, "stop"}};
    struct Case {
        const std::vector<engine::UiButtonView>* buttons;
        const char* answer;
        std::optional<size_t> expected;
    };
    // Positions count from 1 while the result is an index from 0, so "2" gives 1, and "0" and "3"
    // are out of range. A single letter counts only when one caption starts with it: "s" fits both
    // "sure" and "stop" and gives nothing, while the whole word "stop" does. "re" is longer than a
    // letter and shorter than a caption, so it matches nothing.
    const Case cases[] = {
        {&buttons, "1", 0},
        {&buttons, "2", 1},
        {&buttons, "3", std::nullopt},
        {&buttons, "0", std::nullopt},
        {&buttons, "exit", 1},
        {&buttons, " Retry ", 0},
        {&buttons, "r", 0},
        {&buttons, "E", 1},
        {&buttons, "x", std::nullopt},
        {&buttons, "ok", 0},
        {&buttons, "no", 1},
        {&buttons, "", std::nullopt},
        {&alike, "s", std::nullopt},
        {&alike, "stop", 1},
        {&buttons, "re", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::MatchButton(c.answer, *c.buttons), c.expected) << c.answer;
}

}  // namespace

}  // namespace rovane::engine
