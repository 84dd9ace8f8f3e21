// The UI model: button presses and their listeners, slider ranges, rectangle
// sizes, stored fields through documents, and what renderers enumerate.
#include "engine/ui/ui_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/log.h"
#include "engine/scene/scene_format.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::SceneObject;

// Registers the UI component types before a test body runs. The document test names its components
// by strings such as "Slider" and expects them back as typed components; the other tests build
// objects straight through AddComponent and share no state beyond the engine fixture.
class UiModelTest : public engine::test::EngineTest {
  protected:
    UiModelTest() { engine::RegisterUiTypes(); }
};

TEST_F(UiModelTest, ClickRunsListenersInOrderAndRemovalTakesEffect) {
    auto* button = SceneObject::Create("Ok")->AddComponent<engine::Button>();
    std::vector<std::string> calls;
    button->onClick.AddListener([&] { calls.push_back("first"); });
    // Only this id is kept, because removal goes by the id AddListener returned, and a lambda
    // could not be compared.
    const int second = button->onClick.AddListener([&] { calls.push_back("second"); });
    button->onClick.AddListener([&] { calls.push_back("third"); });

    EXPECT_TRUE(button->Click());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));

    EXPECT_TRUE(button->onClick.RemoveListener(second));
    // The id is spent after the first removal: a second attempt reports false and leaves the other
    // two listeners alone.
    EXPECT_FALSE(button->onClick.RemoveListener(second));
    calls.clear();
    button->Click();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));

    button->onClick.RemoveAllListeners();
    calls.clear();
    // True although nobody listens: the result tells that the press was accepted, not that a
    // handler ran.
    EXPECT_TRUE(button->Click());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(button->onClick.ListenerCount(), 0u);
}

TEST_F(UiModelTest, ClickIsRefusedUnlessInteractableEnabledAndActive) {
    struct Case {
        const char* name;
        bool interactable, enabled, objectActive, parentActive, expected;
    };
    // Each row after the first turns off exactly one of the four conditions, so a refusal can be
    // put down to that one. In the last row the object's own active flag stays true, which shows
    // that an inactive parent is enough.
    const Case cases[] = {
        {"pressable", true, true, true, true, true},
        {"not interactable", false, true, true, true, false},
        {"disabled", true, false, true, true, false},
        {"inactive object", true, true, false, true, false},
        {"inactive parent", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = SceneObject::Create("Panel");
        SceneObject* object = SceneObject::Create("Button", parent);
        auto* button = object->AddComponent<engine::Button>();
        int clicks = 0;
        // The listener holds this iteration's counter by reference, so the button must not be
        // pressed after the iteration ends.
        button->onClick.AddListener([&] { ++clicks; });
        button->interactable = c.interactable;
        button->SetEnabled(c.enabled);
        object->SetActive(c.objectActive);
        parent->SetActive(c.parentActive);
        EXPECT_EQ(button->Click(), c.expected);
        // Checked beside the return value, so that a refused press that still ran its listeners
        // would be noticed.
        EXPECT_EQ(clicks, c.expected ? 1 : 0);
    }
}

TEST_F(UiModelTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    // Must exist before the press, since it is to hold the line that the failing listener causes.
    base::CapturedLog log;
    auto* button = SceneObject::Create("Ok")->AddComponent<engine::Button>();
    int after = 0;
    button->onClick.AddListener([] { throw std::runtime_error("handler broke"); });
    // Added after the throwing listener on purpose: it runs only if the exception is caught per
    // listener and not around the whole press.
    button->onClick.AddListener([&] { ++after; });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(after, 1);
    const auto exceptions = log.Lines(base::LogLevel::Exception);
    // Stops the test here when the count is wrong, because the next line reads element 0.
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("handler broke"), std::string::npos);
}

TEST_F(UiModelTest, AListenerAddedDuringAPressRunsFromTheNextPress) {
    auto* button = SceneObject::Create("Ok")->AddComponent<engine::Button>();
    int added = 0;
    // Each press adds one more inner listener. The first press runs none of them, the second runs
    // the one from the first press and adds another, so the count is 1 and not 2. The press
    // therefore has to work on the listeners present when it began.
    button->onClick.AddListener([&] { button->onClick.AddListener([&] { ++added; }); });
    button->Click();
    EXPECT_EQ(added, 0);
    button->Click();
    EXPECT_EQ(added, 1);
}

TEST_F(UiModelTest, SliderKeepsItsValueInsideTheRange) {
    struct Case {
        float minValue, maxValue, set, expected;
    };
    // Comparisons with NaN are false, so a clamp made only of "less than" and "greater than" tests
    // would let it through. The table expects it to become the minimum instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1, 0.25f, 0.25f}, {0, 1, -1, 0}, {0, 1, 2, 1}, {0, 1, nan, 0}, {-5, 5, 7, 5}, {2, 4, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        auto* slider = SceneObject::Create("Progress")->AddComponent<engine::Slider>();
        // The range is set before the value, because SetValue clamps against the limits in force
        // at that moment: 7 in the range -5 to 5 is kept as 5.
        slider->minValue = c.minValue;
        slider->maxValue = c.maxValue;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected);
    }
    auto* slider = SceneObject::Create("Progress")->AddComponent<engine::Slider>();
    slider->minValue = 2;
    slider->maxValue = 4;
    slider->SetValue(3.5f);
    // The share of the range that lies below the value: (3.5 - 2) / (4 - 2) = 0.75.
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.75f);
}

TEST_F(UiModelTest, SliderRaisesItsValueChangeOnlyWhenTheKeptValueChanges) {
    auto* slider = SceneObject::Create("Volume")->AddComponent<engine::Slider>();
    std::vector<float> raised;
    slider->onValueChanged.AddListener([&](float value) { raised.push_back(value); });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        float set;
        std::vector<float> raised;  // by this step
    };
    // The steps act on one slider and depend on their order, each starting from the value the last
    // one left. No range is set, so the expectations rest on the defaults: a range of 0 to 1 and a
    // value of 0. The comparison is made after clamping: 3 raises 1, and then 2, also kept as 1,
    // raises nothing.
    const Step steps[] = {
        {0, {}},         // the value it already has
        {0.5f, {0.5f}},  //
        {0.5f, {}},      // unchanged
        {3, {1}},        // kept at the top
        {2, {}},         // kept at the top again: no change
        {nan, {0}},      // becomes minValue
        {-1, {}},        // kept at the bottom: no change
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.set);
        // Cleared per step, so that the list holds what this step raised and an event too many
        // shows up as well as a missing one.
        raised.clear();
        slider->SetValue(step.set);
        EXPECT_EQ(raised, step.raised);
    }
}

TEST_F(UiModelTest, RectSizeFollowsStretchedAnchorsOfTheParent) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    auto* canvasRect = canvas->AddComponent<engine::RectTransform>();
    // The canvas has no parent to stretch over, so its size delta is its whole size.
    canvasRect->sizeDelta = {1600, 900};
    SceneObject* panel = SceneObject::Create("Panel", canvas);
    auto* panelRect = panel->AddComponent<engine::RectTransform>();
    panelRect->anchorMin = {0, 0};
    panelRect->anchorMax = {0.5f, 1};
    // With anchors apart the delta is added to the stretched span. Width: half of 1600 is 800,
    // less 20 gives 780. Height: the full 900 less 100 gives 800.
    panelRect->sizeDelta = {-20, -100};
    SceneObject* label = SceneObject::Create("Label", panel);
    auto* labelRect = label->AddComponent<engine::RectTransform>();
    labelRect->sizeDelta = {30, 40};

    EXPECT_EQ(canvasRect->RectSize(), (engine::Vector2{1600, 900}));
    EXPECT_EQ(panelRect->RectSize(), (engine::Vector2{780, 800}));
    // Meeting anchors: the size delta alone, whatever the parent.
    EXPECT_EQ(labelRect->RectSize(), (engine::Vector2{30, 40}));
    EXPECT_EQ(labelRect->ParentRect(), panelRect);
}

TEST_F(UiModelTest, StoredFieldsTravelThroughDocuments) {
    // References name an object id and a component type. The ScrollRect points at object 3, which
    // comes later in the list, and at the RectTransform that follows it on its own object, so
    // references can be resolved only once the components exist.
    const auto document = nlohmann::json::parse(R"({"objects":[
        {"id":1,"name":"Canvas","components":[
            {"type":"RectTransform","fields":{"sizeDelta":{"x":1280,"y":720},"localScale":{"x":2,"y":2,"z":2}}},
            {"type":"CanvasScaler","fields":{"referenceResolution":{"x":640,"y":360}}}]},
        {"id":2,"name":"Scroll","parent":1,"components":[
            {"type":"ScrollRect","fields":{"content":{"ref":3,"component":"RectTransform"},
                                           "viewport":{"ref":2,"component":"RectTransform"}}},
            {"type":"RectTransform","fields":{"sizeDelta":{"x":400,"y":300}}}]},
        {"id":3,"name":"Content","parent":2,"components":[
            {"type":"RectTransform","fields":{"anchoredPosition":{"x":0,"y":12.5},"sizeDelta":{"x":400,"y":900}}},
            {"type":"Text","fields":{"text":"Checking…","fontSize":30}}]},
        {"id":4,"name":"Bar","parent":1,"components":[
            {"type":"Slider","fields":{"value":7,"minValue":0,"maxValue":5}},
            {"type":"Button","enabled":false,"fields":{"interactable":false}}]}]})");
    auto roots = engine::SceneFormat::Read(document);
    // One root, since object 1 is the only one without a parent. The assertion guards the access
    // to roots[0].
    ASSERT_EQ(roots.size(), 1u);
    SceneObject* canvas = roots[0];

    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{640, 360}));
    EXPECT_EQ(canvas->GetComponent<engine::RectTransform>()->localScale, (engine::Vector3{2, 2, 2}));

    auto* scroll = canvas->FindChild("Scroll")->GetComponent<engine::ScrollRect>();
    SceneObject* content = canvas->FindChild("Scroll/Content");
    ASSERT_NE(scroll, nullptr);
    // Pointers are compared, so the reference must lead to the very component in the tree and not
    // to an equal one.
    EXPECT_EQ(scroll->content.Get(), content->GetComponent<engine::RectTransform>());
    EXPECT_EQ(scroll->viewport.Get(), canvas->FindChild("Scroll")->GetComponent<engine::RectTransform>());
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 12.5f);
    EXPECT_EQ(content->GetComponent<engine::Text>()->text, "Checking…");
    EXPECT_EQ(content->GetComponent<engine::Text>()->fontSize, 30);

    SceneObject* bar = canvas->FindChild("Bar");
    // The result 5, not 1, shows that the stored maximum was in force when 7 was clamped, and not
    // the default range of 0 to 1.
    EXPECT_FLOAT_EQ(bar->GetComponent<engine::Slider>()->value(), 5);  // clamped into the stored range
    EXPECT_FALSE(bar->GetComponent<engine::Button>()->interactable);
    EXPECT_FALSE(bar->GetComponent<engine::Button>()->enabled());

    // Written back and read again: the same values.
    auto written = engine::SceneFormat::Write({canvas});
    // The first tree is destroyed before the second is read, so the checks below cannot be met by
    // objects left over from it.
    engine::Object::DestroyImmediate(canvas);
    auto again = engine::SceneFormat::Read(written);
    ASSERT_EQ(again.size(), 1u);
    auto* copy = again[0]->FindChild("Scroll")->GetComponent<engine::ScrollRect>();
    ASSERT_NE(copy, nullptr);
    // Compared within the new tree: the written reference has to lead to the new content object.
    EXPECT_EQ(copy->content.Get(),
              again[0]->FindChild("Scroll/Content")->GetComponent<engine::RectTransform>());
    EXPECT_FLOAT_EQ(again[0]->FindChild("Bar")->GetComponent<engine::Slider>()->value(), 5);
    EXPECT_EQ(again[0]->FindChild("Scroll/Content")->GetComponent<engine::Text>()->text, "Checking…");
}

TEST_F(UiModelTest, RenderersSeeVisibleComponentsInTreeOrder) {
    SceneObject* first = SceneObject::Create("First");
    first->AddComponent<engine::Text>()->text = "a";
    SceneObject* child = SceneObject::Create("Child", first);
    child->AddComponent<engine::Text>()->text = "b";
    SceneObject* hidden = SceneObject::Create("Hidden", first);
    hidden->AddComponent<engine::Text>()->text = "hidden object";
    hidden->SetActive(false);
    SceneObject* second = SceneObject::Create("Second");
    // This object carries two Text components. Disabling one hides that one alone, and its
    // neighbour "c" is still listed.
    auto* disabled = second->AddComponent<engine::Text>();
    disabled->text = "disabled label";
    disabled->SetEnabled(false);
    second->AddComponent<engine::Text>()->text = "c";
    SceneObject* persistent = SceneObject::Create("Persistent");
    persistent->AddComponent<engine::Text>()->text = "d";
    // The object leaves the ordinary scene objects but must still be enumerated; it is expected
    // after the other roots.
    persistent->DontDestroyOnLoad();

    std::vector<std::string> texts;
    for (engine::Text* text : engine::UiModel::Visible<engine::Text>()) texts.push_back(text->text);
    // Depth first: a root, then its children, then the next root. "hidden object" is left out for
    // its inactive object, "disabled label" for its disabled component.
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c", "d"}));

    texts.clear();
    // The walk includes the starting object itself, hence "a", and stays below it, hence no "c" or
    // "d".
    for (engine::Text* text : engine::UiModel::VisibleIn<engine::Text>(*first)) texts.push_back(text->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
}

TEST_F(UiModelTest, ShownDialogsComeInShowingOrder) {
    auto* older = SceneObject::Create("Older")->AddComponent<engine::Dialog>();
    auto* newer = SceneObject::Create("Newer")->AddComponent<engine::Dialog>();
    SceneObject::Create("NeverShown")->AddComponent<engine::Dialog>();
    auto* closed = SceneObject::Create("Closed")->AddComponent<engine::Dialog>();
    // Shown in another order than created, so that sorting by creation would fail. "NeverShown" is
    // active but unmarked and must not appear.
    newer->MarkShown();
    closed->MarkShown();
    older->MarkShown();
    // Deactivating the object is enough to take a marked dialog out of the list.
    closed->sceneObject()->SetActive(false);
    EXPECT_EQ(engine::UiModel::ShownDialogs(), (std::vector<engine::Dialog*>{newer, older}));
    newer->MarkShown();  // shown again: now on top
    // Marking a listed dialog again moves it to the end and does not list it twice.
    EXPECT_EQ(engine::UiModel::ShownDialogs(), (std::vector<engine::Dialog*>{older, newer}));
}

}  // namespace

}  // namespace rovane::engine
