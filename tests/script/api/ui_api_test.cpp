// The UI elements of the script API: texts and sliders, and a button and a
// slider whose events refuse listeners where no convertor is registered (the
// events' listeners at work: tests/script/hotfix/ui_events_test.cpp).
#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class UiApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        domain = rovane::test_support::FixtureDomain();
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        auto* panel = engine::SceneObject::Create("Panel");
        button = panel->AddComponent<engine::Button>();
        text = panel->AddComponent<engine::Text>();
        slider = panel->AddComponent<engine::Slider>();
    }

    script::Value Call(const char* type, const char* method, script::ValueList arguments = {}) {
        return script::ScriptMethod::Find(*domain->FindType(type), method, static_cast<int>(arguments.size()))
            ->Invoke({}, arguments);
    }
    script::Value Ui(const char* method, script::ValueList arguments = {}) {
        return Call("Fixtures.UiCalls", method, arguments);
    }
    std::string Journal() { return std::get<std::string>(Call("Fixtures.Journal", "Take")); }
    script::ScriptObject Element(const char* method) {
        return std::get<script::ScriptObject>(Ui(method, {std::string("Panel")}));
    }

    base::CapturedLog log;
    engine::Engine engine;
    std::shared_ptr<script::Domain> domain;
    engine::Button* button = nullptr;
    engine::Text* text = nullptr;
    engine::Slider* slider = nullptr;
};

// The UI events take script listeners through the domain's convertors only:
// a domain that registered none refuses them and keeps nothing.
TEST_F(UiApiTest, ADomainWithoutTheEventConvertorsRefusesListeners) {
    struct Case {
        const char* method;
        const char* element;
    };
    const Case cases[] = {{"Listen", "ButtonOf"}, {"ListenToValue", "SliderOf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        try {
            Ui(c.method, {Element(c.element), std::string("never")});
            ADD_FAILURE() << "no exception";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.ArgumentException");
        }
    }
    EXPECT_EQ(std::get<int32_t>(Ui("ListenerCount", {Element("ButtonOf")})), 0);
    EXPECT_TRUE(button->Click());
    slider->SetValue(0.5f);
    EXPECT_EQ(Journal(), "");
}

TEST_F(UiApiTest, ScriptsSetTextsAndSliders) {
    auto label = Element("TextOf");
    uint64_t changes = text->changeCount();
    Ui("SetText", {label, std::string("Score: 10")});
    EXPECT_EQ(text->text, "Score: 10");
    EXPECT_EQ(text->changeCount(), changes + 1);  // through SetText, so renderers see it
    EXPECT_EQ(std::get<std::string>(Ui("GetText", {label})), "Score: 10");
    auto bar = Element("SliderOf");
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {bar, 0.25f})), 0.25f);
    EXPECT_FLOAT_EQ(std::get<float>(Ui("SetValue", {bar, 4.0f})), 1.0f);  // kept inside the range
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

}  // namespace

}  // namespace rovane::script
