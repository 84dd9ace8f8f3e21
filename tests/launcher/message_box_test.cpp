// The pooled dialog: showing order, reuse without old callbacks, closing
// without an answer, disposal, and routines that wait on a box.
#include "launcher/message_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/built_in_resources.h"
#include "engine/core/routine.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_model.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::launcher {

namespace {

using launcher::EventId;
using launcher::MessageBox;

class MessageBoxTest : public rovane::engine::test::EngineTest {
  protected:
    // A box left in the static pools would be reused by the next test, with its object belonging
    // to an engine that is gone.
    ~MessageBoxTest() override { MessageBox::Dispose(); }

    // Goes through the button's Click rather than HandleEvent, so the wiring from button to box is
    // tested too. A failed ASSERT returns from this helper only, not from the test.
    static void Press(const std::shared_ptr<MessageBox>& box, const char* path) {
        auto* button = box->sceneObject()->FindChild(path)->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Click());
    }
};

TEST_F(MessageBoxTest, TwoDialogsShownInTurnAreTwoBoxesInShowingOrder) {
    auto first = MessageBox::Show("Error", "The download failed.", "Retry", "Quit");
    auto second = MessageBox::Show("Network", "The network is gone.", "Ok", "Cancel");
    ASSERT_NE(first, second);
    EXPECT_EQ(MessageBox::Showed(), (std::vector<std::shared_ptr<MessageBox>>{first, second}));
    EXPECT_TRUE(MessageBox::Hidden().empty());

    // Each box is its own root object named after its first title, with its texts in place.
    EXPECT_EQ(first->sceneObject()->name, "Error");
    EXPECT_EQ(first->sceneObject()->parent(), nullptr);
    EXPECT_EQ(first->sceneObject()->FindChild("Title")->GetComponent<engine::Text>()->text, "Error");
    EXPECT_EQ(first->sceneObject()->FindChild("Content/Text")->GetComponent<engine::Text>()->text,
              "The download failed.");
    EXPECT_EQ(first->sceneObject()->FindChild("Buttons/Ok/Text")->GetComponent<engine::Text>()->text,
              "Retry");
    EXPECT_EQ(first->sceneObject()->FindChild("Buttons/No/Text")->GetComponent<engine::Text>()->text, "Quit");
    EXPECT_TRUE(first->sceneObject()->activeSelf());
    EXPECT_TRUE(first->MoveNext());

    // Renderers see both dialogs, the later on top.
    auto dialogs = engine::UiModel::ShownDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0]->sceneObject(), first->sceneObject());
    EXPECT_EQ(dialogs[1]->sceneObject(), second->sceneObject());
}

TEST_F(MessageBoxTest, AButtonPressClosesTheBoxAndTheNextShowReusesItCleanly) {
    auto box = MessageBox::Show("Error", "Retry?", "Retry", "Quit");
    // Kept to show later that reuse brings back the same scene object, not only the same box.
    engine::SceneObject* object = box->sceneObject();
    std::vector<EventId> answers;
    box->onComplete = [&](EventId id) {
        // Already closed and pooled while the callback runs.
        EXPECT_TRUE(MessageBox::Showed().empty());
        EXPECT_EQ(MessageBox::Hidden().size(), 1u);
        answers.push_back(id);
    };
    Press(box, "Buttons/Ok");
    EXPECT_EQ(answers, (std::vector<EventId>{EventId::Ok}));
    EXPECT_TRUE(box->isOk());
    EXPECT_FALSE(box->MoveNext());
    EXPECT_FALSE(object->activeSelf());

    auto again = MessageBox::Show("Clear", "Clear the cache?", "Yes", "No");
    EXPECT_EQ(again, box);
    EXPECT_EQ(again->sceneObject(), object);
    EXPECT_EQ(object->name, "Error");  // keeps the name it was made with
    EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(again->TitleText(), "Clear");
    EXPECT_EQ(again->ContentText(), "Clear the cache?");
    EXPECT_EQ(again->OkText(), "Yes");
    EXPECT_EQ(again->NoText(), "No");
    // The first dialog ended with Ok, so this fails if Show does not reset the answer.
    EXPECT_FALSE(again->isOk());
    EXPECT_FALSE(static_cast<bool>(again->onComplete));
    EXPECT_TRUE(MessageBox::Hidden().empty());

    // The old callback stays with the old dialog.
    Press(again, "Buttons/No");
    // Still the single answer of the first dialog: the press on No must not reach the old
    // callback.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(again->isOk());
}

TEST_F(MessageBoxTest, IsOkOnlyAfterTheOkButton) {
    struct Case {
        const char* name;
        int close;  // 0 Ok button, 1 No button, 2 CloseAll, 3 Close
        bool expected;
    };
    // The cases share one pooled box and Ok comes first, so the next pass starts from a box whose
    // last answer was true and checks that Show clears it.
    const Case cases[] = {{"Ok", 0, true}, {"No", 1, false}, {"CloseAll", 2, false}, {"Close", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = MessageBox::Show("Title", "Content", "Ok", "No");
        EXPECT_FALSE(box->isOk());
        if (c.close == 0) Press(box, "Buttons/Ok");
        if (c.close == 1) Press(box, "Buttons/No");
        if (c.close == 2) MessageBox::CloseAll();
        if (c.close == 3) box->Close();
        EXPECT_EQ(box->isOk(), c.expected);
        EXPECT_FALSE(box->MoveNext());
        EXPECT_TRUE(MessageBox::Showed().empty());
    }
    // One box served every case.
    EXPECT_EQ(MessageBox::Hidden().size(), 1u);
}

TEST_F(MessageBoxTest, CloseAllRunsNoCallbackAndTheReusedBoxForgetsIt) {
    auto first = MessageBox::Show("A", "a", "Ok", "No");
    auto second = MessageBox::Show("B", "b", "Ok", "No");
    int calls = 0;
    first->onComplete = [&](EventId) { ++calls; };
    second->onComplete = [&](EventId) { ++calls; };
    MessageBox::CloseAll();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(MessageBox::Showed().empty());
    // CloseAll pools the boxes in showing order, which decides the one that the next Show takes.
    EXPECT_EQ(MessageBox::Hidden(), (std::vector<std::shared_ptr<MessageBox>>{first, second}));
    EXPECT_FALSE(first->sceneObject()->activeSelf());
    EXPECT_FALSE(second->sceneObject()->activeSelf());

    auto reused = MessageBox::Show("C", "c", "Ok", "No");
    EXPECT_EQ(reused, first);  // the pool is taken from its front
    Press(reused, "Buttons/Ok");
    // Both callbacks were set on boxes that closed without an answer; a count of 1 here would mean
    // that the reused box kept its old one.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(reused->isOk());
}

TEST_F(MessageBoxTest, ClosingAPooledBoxAgainDoesNotPoolItTwice) {
    struct Case {
        const char* name;
        int first;  // 0 Close, 1 CloseAll, 2 No button
    };
    const Case cases[] = {{"Close", 0}, {"CloseAll", 1}, {"No button", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass leaves two boxes showing. Without this they would still be listed, and
        // the exact comparisons of both lists below would fail.
        MessageBox::Dispose();
        auto box = MessageBox::Show("A", "a", "Ok", "No");
        if (c.first == 0) box->Close();
        if (c.first == 1) MessageBox::CloseAll();
        if (c.first == 2) Press(box, "Buttons/No");
        // The box is already pooled here, so neither this Close nor the Ok event after it may add
        // it again.
        box->Close();
        box->HandleEvent(EventId::Ok);
        EXPECT_EQ(MessageBox::Hidden(), (std::vector<std::shared_ptr<MessageBox>>{box}));
        // Were the box pooled twice, both calls would return it and "C" would overwrite "B". With
        // one entry, the first call reuses the box and the second makes a new one.
        auto first = MessageBox::Show("B", "b", "Ok", "No");
        auto second = MessageBox::Show("C", "c", "Ok", "No");
        EXPECT_NE(first, second);
        EXPECT_EQ(first->TitleText(), "B");
        EXPECT_EQ(second->TitleText(), "C");
        EXPECT_EQ(MessageBox::Showed(), (std::vector<std::shared_ptr<MessageBox>>{first, second}));
        EXPECT_TRUE(MessageBox::Hidden().empty());
    }
}

TEST_F(MessageBoxTest, ACallbackThatShowsTheNextDialogKeepsThatDialogsCallback) {
    auto box = MessageBox::Show("Error", "Retry?", "Retry", "Quit");
    std::shared_ptr<MessageBox> followUp;
    std::vector<std::string> calls;
    // Runs inside the press, when the box is already pooled, so the Show below hands back the very
    // box whose callback is running.
    box->onComplete = [&](EventId) {
        calls.push_back("first");
        followUp = MessageBox::Show("Sure?", "Really quit?", "Yes", "No");
        // Replaces the callback of the box that is still calling this lambda. The box must
        // therefore run a function it has taken out of the member, and must not clear the member
        // afterwards, or this new callback is lost.
        followUp->onComplete = [&](EventId id) { calls.push_back(id == EventId::Ok ? "yes" : "no"); };
    };
    Press(box, "Buttons/No");
    ASSERT_EQ(followUp, box);  // the only pooled box came back at once
    Press(followUp, "Buttons/Ok");
    // No on the first dialog gives "first", then Ok on the second gives "yes"; the first callback
    // does not run again.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "yes"}));
}

TEST_F(MessageBoxTest, HandleEventRefusesOtherIds) {
    auto box = MessageBox::Show("Title", "Content", "Ok", "No");
    int calls = 0;
    box->onComplete = [&](EventId) { ++calls; };
    // Written out instead of using EXPECT_THROW so that the message can be checked for the name of
    // the bad argument.
    try {
        box->HandleEvent(static_cast<EventId>(2));
        FAIL() << "no exception";
    } catch (const std::out_of_range& error) {
        EXPECT_NE(std::string(error.what()).find("id"), std::string::npos);
    }
    // Nothing changed: still shown, no answer.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(box->MoveNext());
    EXPECT_EQ(MessageBox::Showed().size(), 1u);
    // The ids are refused on both sides of the range: 2 above and -1 here.
    EXPECT_THROW(box->HandleEvent(static_cast<EventId>(-1)), std::out_of_range);
}

// The box is taken by value so that the coroutine's frame owns a share and can still read isOk
// after resuming. The journal is a plain pointer and must outlive the routine.
engine::Routine WaitFor(std::shared_ptr<MessageBox> box, std::vector<std::string>* journal) {
    journal->push_back("asked");
    // Yielding the box suspends the routine until the box's MoveNext turns false, however it was
    // closed.
    co_yield box;
    journal->push_back(box->isOk() ? "resumed after Ok" : "resumed without Ok");
}

TEST_F(MessageBoxTest, ARoutineWaitingOnABoxResumesWhenItCloses) {
    struct Case {
        const char* name;
        bool pressOk;
        const char* expected;
    };
    const Case cases[] = {{"Ok button", true, "resumed after Ok"}, {"CloseAll", false, "resumed without Ok"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> journal;
        auto box = MessageBox::Show("Error", "Retry?", "Retry", "Quit");
        auto handle = engine->routines().Start(WaitFor(box, &journal).Share());
        // Several frames pass so that a routine which waits only one frame, instead of for the
        // box, is caught.
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(journal, (std::vector<std::string>{"asked"}));
        EXPECT_TRUE(handle.IsRunning());

        if (c.pressOk) {
            Press(box, "Buttons/Ok");
        } else {
            MessageBox::CloseAll();
        }
        // One frame after closing is enough for the routine to resume and run to its end.
        Frame();
        EXPECT_EQ(journal, (std::vector<std::string>{"asked", c.expected}));
        EXPECT_FALSE(handle.IsRunning());
    }
}

TEST_F(MessageBoxTest, DisposeDestroysEveryBoxAndItsObject) {
    auto pooled = MessageBox::Show("A", "a", "Ok", "No");
    pooled->Close();
    auto shown = MessageBox::Show("B", "b", "Ok", "No");
    auto third = MessageBox::Show("C", "c", "Ok", "No");
    engine::Ref<engine::SceneObject> objects[] = {pooled->sceneObject(), shown->sceneObject(),
                                                  third->sceneObject()};
    MessageBox::Dispose();
    EXPECT_TRUE(MessageBox::Showed().empty());
    EXPECT_TRUE(MessageBox::Hidden().empty());
    for (const auto& object : objects) EXPECT_EQ(object.Get(), nullptr);  // at once, not at the frame's end
    EXPECT_EQ(shown->sceneObject(), nullptr);
    EXPECT_EQ(shown->TitleText(), "");
    EXPECT_FALSE(shown->MoveNext());

    // The next Show builds a fresh box.
    auto fresh = MessageBox::Show("D", "d", "Ok", "No");
    EXPECT_NE(fresh, pooled);
    EXPECT_EQ(fresh->sceneObject()->name, "D");
}

TEST_F(MessageBoxTest, BoxesWhoseSceneWentAwayLeaveThePools) {
    auto pooled = MessageBox::Show("A", "a", "Ok", "No");
    pooled->Close();
    auto shown = MessageBox::Show("B", "b", "Ok", "No");
    std::vector<std::string> journal;
    auto handle = engine->routines().Start(WaitFor(shown, &journal).Share());
    // Loading another scene takes away the objects of the pooled and the shown box, without Close
    // or Dispose being called.
    engine->sceneManager().LoadScene("Game", [](engine::Scene&) {});

    Frame();
    // A box whose object is gone counts as closed without Ok, so the routine is released rather
    // than left waiting forever.
    EXPECT_EQ(journal, (std::vector<std::string>{"asked", "resumed without Ok"}));
    auto next = MessageBox::Show("C", "c", "Ok", "No");
    // Neither old box may come back, as both have lost their objects; Show has to drop them and
    // build a new one.
    EXPECT_NE(next, pooled);
    EXPECT_NE(next, shown);
    ASSERT_NE(next->sceneObject(), nullptr);
    // The new box's object belongs to the scene that is loaded now.
    EXPECT_EQ(next->sceneObject()->scene()->name(), "Game");
    EXPECT_EQ(MessageBox::Showed(), (std::vector<std::shared_ptr<MessageBox>>{next}));
    EXPECT_TRUE(MessageBox::Hidden().empty());
}

}  // namespace

}  // namespace rovane::launcher
