// The text label's change notification: SetText raises onTextChanged once
// per real change, in listener order, and counts the changes.
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using TextTest = engine::test::EngineTest;

TEST_F(TextTest, SetTextRaisesTheEventOncePerChange) {
    auto* label = engine::SceneObject::Create("Message")->AddComponent<engine::Text>();
    std::vector<std::string> seen;
    label->onTextChanged.AddListener([&] { seen.push_back("first:" + label->text); });
    label->onTextChanged.AddListener([&] { seen.push_back("second:" + label->text); });

    label->SetText("Initializing");
    label->SetText("Initializing");
    label->text = "Loading the game scene";  // a plain assignment is not watched
    label->SetText("Loading the game scene");
    label->SetText("");

    EXPECT_EQ(seen,
              (std::vector<std::string>{"first:Initializing", "second:Initializing", "first:", "second:"}));
    EXPECT_EQ(label->changeCount(), 2u);
    EXPECT_EQ(label->text, "");
}

TEST_F(TextTest, RemovedListenerIsNotCalled) {
    auto* label = engine::SceneObject::Create("Message")->AddComponent<engine::Text>();
    int calls = 0;
    const int id = label->onTextChanged.AddListener([&] { ++calls; });
    label->SetText("a");
    // The id from AddListener is the key for removal; the text still changes afterwards.
    EXPECT_TRUE(label->onTextChanged.RemoveListener(id));
    label->SetText("b");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(label->text, "b");
}

}  // namespace

}  // namespace rovane::engine
