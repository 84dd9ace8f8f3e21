// The UI elements of the script API: texts, sliders and a button whose
// clicks reach script listeners.
#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/engine.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "script/domain.h"
#include "script/runtime.h"
#include "script/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace {

class UiApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        domain = rovane_test::FixtureDomain();
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        // All three components sit on one object, and its name is what Element passes to the
        // scripts to find them.
        auto* panel = engine::SceneObject::Create("Panel");
        button = panel->AddComponent<engine::Button>();
        text = panel->AddComponent<engine::Text>();
        slider = panel->AddComponent<engine::Slider>();
    }

    script::Value Call(const char* type, const char* method, script::ValueList arguments = {}) {
        // The argument count is part of the lookup, so it has to match the script method's
        // parameters.
        return script::ScriptMethod::Find(*domain->FindType(type), method, static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
    script::Value Ui(const char* method, script::ValueList arguments = {}) { return Call("Fixtures.UiCalls", method, arguments); }
    // Take also empties the journal, so a call returns just what was added since the previous one.
    std::string Journal() { return std::get<std::string>(Call("Fixtures.Journal", "Take")); }
    script::ScriptObject Element(const char* method) { return std::get<script::ScriptObject>(Ui(method, {std::string("Panel")})); }

    // Declared before the engine, so it is in place while the engine starts and is destroyed after
    // it.
    base::CapturedLog log;
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
    engine::Button* button = nullptr;
    engine::Text* text = nullptr;
    engine::Slider* slider = nullptr;
};

TEST_F(UiApiTest, ANativeClickReachesTheScriptListenersInOrder) {
    // Throws away entries from before this test, which would otherwise show up in the first
    // comparison.
    Journal();
    auto scripted = Element("ButtonOf");
    Ui("Listen", {scripted, std::string("first")});
    Ui("ListenOnce", {scripted, std::string("once")});
    Ui("Listen", {scripted, std::string("last")});
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Journal(), "first|once|last");
    EXPECT_TRUE(button->Click());
    // The one-time listener is gone after the first click, and the other two keep their order.
    EXPECT_EQ(Journal(), "first|last");
    // One path from the native event: the script's listeners hang off one native listener.
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    EXPECT_TRUE(std::get<bool>(Ui("SameEventTwice", {scripted})));
    // With the button disabled, Press reports false and runs no listener, although they are still
    // attached.
    button->interactable = false;
    EXPECT_FALSE(std::get<bool>(Ui("Press", {scripted})));
    EXPECT_EQ(Journal(), "");
}

TEST_F(UiApiTest, AFailingListenerIsLoggedAndTheOthersStillRun) {
    Journal();
    auto scripted = Element("ButtonOf");
    Ui("ListenAndFail", {scripted});
    // Registered after the failing listener, so its journal entry proves that the exception did
    // not stop the calls that follow.
    Ui("Listen", {scripted, std::string("after")});
    EXPECT_TRUE(std::get<bool>(Ui("Press", {scripted})));
    EXPECT_EQ(Journal(), "after");
    auto failures = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("System.InvalidOperationException: listener failed"), std::string::npos) << failures[0];
}

TEST_F(UiApiTest, ScriptsSetTextsAndSliders) {
    auto label = Element("TextOf");
    // Taken beforehand so that the check below measures the increase and does not depend on the
    // starting count.
    uint64_t changes = text->changeCount();
    Ui("SetText", {label, std::string("Score: 10")});
    EXPECT_EQ(text->text, "Score: 10");
    EXPECT_EQ(text->changeCount(), changes + 1);  // through SetText, so renderers see it
    EXPECT_EQ(std::get<std::string>(Ui("GetText", {label})), "Score: 10");
    auto bar = Element("SliderOf");
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {bar, 0.25f})), 0.25f);
    // The call returns the value after limiting: 4.0 comes back as 1.0, and the native slider
    // holds the same.
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {bar, 4.0f})), 1.0f);  // kept inside the range
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

}  // namespace
