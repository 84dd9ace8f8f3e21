// The script API's UI events on the game's set-up domain: a button's onClick
// and a slider's onValueChanged take every script listener through the
// domain's convertors, whether the engine raises the event (a click from a
// renderer, a value set) or a script does (Invoke).
#include <gtest/gtest.h>

#include <functional>

#include "base/repeated_exceptions.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "script/runtime/script_exception.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using script::ScriptObject;

class UiEventsTest : public script::test::HotfixTest {
  protected:
    void SetUp() override {
        LoadGameWithFixtures();
        auto* panel = engine::SceneObject::Create("Panel");
        button = panel->AddComponent<engine::Button>();
        slider = panel->AddComponent<engine::Slider>();
        Journal();
        log.Clear();
    }

    script::Value Ui(const char* method, script::ValueList arguments = {}) {
        return CallScript("Fixtures.UiCalls", method, std::move(arguments));
    }
    std::string Journal() { return std::get<std::string>(CallScript("Fixtures.Journal", "Take")); }
    ScriptObject Element(const char* method) {
        return std::get<ScriptObject>(Ui(method, {std::string("Panel")}));
    }
    std::vector<std::string> Exceptions() { return log.Lines(base::LogLevel::Exception); }

    engine::Button* button = nullptr;
    engine::Slider* slider = nullptr;
};

TEST_F(UiEventsTest, ANativeClickReachesTheScriptListenersInOrder) {
    auto scripted = Element("ButtonOf");
    Ui("Listen", {scripted, std::string("first")});
    Ui("ListenOnce", {scripted, std::string("once")});
    Ui("Listen", {scripted, std::string("last")});
    EXPECT_EQ(std::get<int32_t>(Ui("ListenerCount", {scripted})), 3);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Journal(), "first|once|last");
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Journal(), "first|last");
    // One path from the native event: the script's listeners hang off one native listener.
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    EXPECT_TRUE(std::get<bool>(Ui("SameEventTwice", {scripted})));
    button->interactable = false;
    EXPECT_FALSE(std::get<bool>(Ui("Press", {scripted})));
    EXPECT_EQ(Journal(), "");
}

// A throwing parameterless listener, whoever raises the click: the raiser goes
// on, the other listeners run, and the exception is logged only when the main
// thread's queue runs in the next frame.
TEST_F(UiEventsTest, AThrowingListenerSurfacesOnTheMainThreadAfterTheClick) {
    struct Raiser {
        const char* name;
        std::function<void(const ScriptObject&)> raise;
        const char* journal;
    };
    const Raiser raisers[] = {
        {"engine click", [this](const ScriptObject&) { EXPECT_NO_THROW(EXPECT_TRUE(button->Click())); },
         "after"},
        {"script Invoke", [this](const ScriptObject& scripted) { Ui("RaiseClick", {scripted}); },
         "after|script went on"},
    };
    for (const Raiser& raiser : raisers) {
        SCOPED_TRACE(raiser.name);
        auto scripted = Element("ButtonOf");
        Ui("RemoveAll", {scripted});
        Ui("ListenAndFail", {scripted});
        Ui("Listen", {scripted, std::string("after")});
        log.Clear();
        // A second apart: the same exception at once again would be counted as a repeat.
        clock->Advance(base::RepeatedExceptions::INTERVAL);
        raiser.raise(scripted);
        EXPECT_EQ(Journal(), raiser.journal);
        EXPECT_TRUE(Exceptions().empty()) << Exceptions().front();
        engine.RunFrame();
        auto failures = Exceptions();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("System.InvalidOperationException"), std::string::npos) << failures[0];
        EXPECT_NE(failures[0].find("listener failed"), std::string::npos) << failures[0];
    }
}

TEST_F(UiEventsTest, AClickAndAScriptInvokeReachTheSameListenersOnceEach) {
    int native = 0;
    button->onClick.AddListener([&native] { ++native; });
    auto scripted = Element("ButtonOf");
    Ui("Listen", {scripted, std::string("heard")});
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Journal(), "heard");
    EXPECT_EQ(native, 1);
    Ui("RaiseClick", {scripted});
    EXPECT_EQ(Journal(), "heard|script went on");
    EXPECT_EQ(native, 2);  // the script raised the whole event, native listeners too
}

TEST_F(UiEventsTest, RemovingTheSameMethodRemovesItsListener) {
    auto scripted = Element("ButtonOf");
    EXPECT_EQ(std::get<std::string>(Ui("AddTwiceRemoveOnceAndRaise", {scripted})), "2 1");
    EXPECT_EQ(Journal(), "clicked");
    Ui("RemoveAll", {scripted});
    EXPECT_EQ(std::get<int32_t>(Ui("ListenerCount", {scripted})), 0);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);  // the forwarding listener stays for later ones
}

TEST_F(UiEventsTest, ADestroyedButtonsEventRefusesListeners) {
    auto scripted = Element("ButtonOf");
    Ui("Listen", {scripted, std::string("before")});
    engine::Object::Destroy(button);
    engine.RunFrame();
    try {
        Ui("Listen", {scripted, std::string("after")});
        ADD_FAILURE() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.NullReferenceException");
    }
}

TEST_F(UiEventsTest, SliderChangesReachScriptListenersWithTheNewValue) {
    auto scripted = Element("SliderOf");
    Ui("ListenToValue", {scripted, std::string("value")});
    struct Step {
        float set;
        const char* journal;
    };
    const Step steps[] = {
        {0.25f, "value 0.25"},
        {0.25f, ""},     // unchanged
        {4, "value 1"},  // kept inside the range
        {2, ""},         // kept at the same top
        {0, "value 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.set);
        slider->SetValue(step.set);
        EXPECT_EQ(Journal(), step.journal);
    }
    // From a script: setting the value raises it once, setting it again nothing, Invoke raises as given.
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {scripted, 0.5f})), 0.5f);
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {scripted, 0.5f})), 0.5f);
    EXPECT_EQ(Journal(), "value 0.5");
    Ui("RaiseValue", {scripted, 0.75f});
    EXPECT_EQ(Journal(), "value 0.75");
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);  // raising the event does not set the value
    EXPECT_TRUE(Exceptions().empty());
}

}  // namespace

}  // namespace rovane::script
