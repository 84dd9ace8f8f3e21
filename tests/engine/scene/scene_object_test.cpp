/*
 * Checks the object tree: lookup by path, name and component type, activity passed down from
 * ancestors, and moving subtrees. The fixture builds the same small hierarchy for each test, with
 * one inactive branch and two objects of the same name, so that search order and the treatment of
 * inactive objects become visible. Relative lookups start below an object and see inactive ones,
 * while the static lookup starts at the scene roots and skips them.
 */
#include "engine/scene/scene_object.h"

#include <gtest/gtest.h>

#include "engine/core/field_table.h"
#include "engine/scene/scene.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::SceneObject;

// Empty on purpose: the tests tell markers apart by address alone.
class Marker : public engine::Behaviour {};

// UI/Panel/Label, UI/Hidden (inactive)/Button, Other/Label
class SceneObjectTest : public EngineTest {
  public:
    // Creation order is the scene order that the searches are expected to follow. Hidden is
    // switched off after Button exists, so Button is inactive only through its parent.
    SceneObjectTest() {
        ui = SceneObject::Create("UI");
        panel = SceneObject::Create("Panel", ui);
        label = SceneObject::Create("Label", panel);
        hidden = SceneObject::Create("Hidden", ui);
        button = SceneObject::Create("Button", hidden);
        hidden->SetActive(false);
        other = SceneObject::Create("Other");
        otherLabel = SceneObject::Create("Label", other);
    }
    SceneObject* ui;
    SceneObject* panel;
    SceneObject* label;
    SceneObject* hidden;
    SceneObject* button;
    SceneObject* other;
    SceneObject* otherLabel;
};

TEST_F(SceneObjectTest, FindsDescendantsByRelativePathIncludingInactiveOnes) {
    struct Case {
        const char* path;
        // A pointer to a fixture member, not to an object: `this->*c.expected` reads the member
        // from the running test.
        SceneObject* SceneObjectTest::*expected;
    };
    const Case cases[] = {
        {"Panel", &SceneObjectTest::panel},
        {"Panel/Label", &SceneObjectTest::label},
        {"Hidden", &SceneObjectTest::hidden},
        {"Hidden/Button", &SceneObjectTest::button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ui->FindChild(c.path), this->*c.expected);
    }
    // The first step has to be a direct child, so "Label" fails and so does "UI/Panel", which
    // names the start itself. An empty step, as in "Panel//Label", matches nothing.
    for (const char* missing :
         {"", "Label", "Panel/Missing", "Panel/Label/Deeper", "UI/Panel", "Panel//Label"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(ui->FindChild(missing), nullptr);
    }
    EXPECT_EQ(label->Path(), "UI/Panel/Label");
}

TEST_F(SceneObjectTest, StaticFindLooksUpActiveObjectsByNameOrPath) {
    struct Case {
        const char* query;
        SceneObject* SceneObjectTest::*expected;  // null member: not found
    };
    // A bare name is searched at any depth, whereas a query with a slash is followed from a root;
    // a leading slash changes nothing.
    const Case cases[] = {
        {"Label", &SceneObjectTest::label},  // first in scene order
        {"UI/Panel/Label", &SceneObjectTest::label},
        {"/UI/Panel", &SceneObjectTest::panel},
        {"Other/Label", &SceneObjectTest::otherLabel},
        {"Other", &SceneObjectTest::other},
        {"Button", nullptr},  // under an inactive object
        {"UI/Hidden/Button", nullptr},
        {"Panel/Label", nullptr},  // a path starts at a root
        {"Nothing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // A null member pointer must not be applied, hence the test before `->*`.
        EXPECT_EQ(SceneObject::Find(c.query), c.expected ? this->*c.expected : nullptr);
    }
}

TEST_F(SceneObjectTest, FindObjectsOfTypeIncludesDisabledBehavioursOnActiveObjects) {
    auto* onLabel = label->AddComponent<Marker>();
    auto* disabled = otherLabel->AddComponent<Marker>();
    disabled->SetEnabled(false);
    auto* onInactive = button->AddComponent<Marker>();

    EXPECT_EQ(engine::FindObjectsOfType<Marker>(), (std::vector<Marker*>{onLabel, disabled}));
    EXPECT_EQ(engine::FindObjectOfType<Marker>(), onLabel);
    // Passing true adds the inactive ones in their tree position: Button under UI comes before the
    // Label under Other.
    EXPECT_EQ(engine::FindObjectsOfType<Marker>(true), (std::vector<Marker*>{onLabel, onInactive, disabled}));
    other->DontDestroyOnLoad();
    EXPECT_EQ(engine::FindObjectsOfType<Marker>(), (std::vector<Marker*>{onLabel, disabled}))
        << "objects that survive scene loads are searched too, after the loaded scenes";
}

TEST_F(SceneObjectTest, ComponentLookupsOnTheObjectAndItsAncestors) {
    auto* first = panel->AddComponent<Marker>();
    auto* second = panel->AddComponent<Marker>();
    EXPECT_EQ(panel->GetComponent<Marker>(), first);
    EXPECT_EQ(panel->GetComponents<Marker>(), (std::vector<Marker*>{first, second}));
    EXPECT_EQ(label->GetComponentInParent<Marker>(), first);
    EXPECT_EQ(label->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(ui->GetComponentInChildren<Marker>(), first);
    auto* deep = button->AddComponent<Marker>();
    // Hidden is inactive itself, so even a search that starts at it finds nothing without the
    // flag.
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(hidden->GetComponentInChildren<Marker>(true), deep);
}

TEST_F(SceneObjectTest, ReparentingMovesTheSubtreeAndRefusesCycles) {
    // Label lies below UI, so this would close a loop. The refusal must leave UI the root it was.
    EXPECT_THROW(ui->SetParent(label), std::invalid_argument);
    EXPECT_THROW(ui->SetParent(ui), std::invalid_argument);
    EXPECT_EQ(ui->parent(), nullptr);

    panel->SetParent(hidden);  // under an inactive object now
    EXPECT_FALSE(label->activeInHierarchy());
    EXPECT_EQ(SceneObject::Find("UI/Hidden/Panel/Label"), nullptr);
    EXPECT_EQ(ui->FindChild("Hidden/Panel/Label"), label);
    // Null makes Panel a root of the same scene. It goes to the end of the root list, behind
    // Other, and Label is active again because only the former parent was switched off.
    panel->SetParent(nullptr);
    EXPECT_TRUE(label->activeInHierarchy());
    EXPECT_EQ(SceneObject::Find("Panel/Label"), label);
    EXPECT_EQ(panel->scene(), ui->scene());
    const auto roots = ui->scene()->GetRootObjects();
    EXPECT_EQ(roots, (std::vector<SceneObject*>{ui, other, panel}));
}

TEST_F(SceneObjectTest, AddComponentByRegisteredTypeName) {
    engine::RegisterComponentType<Marker>("SceneObjectTest.Marker");
    engine::Component* added = label->AddComponent("SceneObjectTest.Marker");
    ASSERT_NE(added, nullptr);
    EXPECT_NE(dynamic_cast<Marker*>(added), nullptr);
    EXPECT_EQ(added->TypeName(), "SceneObjectTest.Marker");
    EXPECT_EQ(label->GetComponent("SceneObjectTest.Marker"), added);
    // An unknown name gives null, not an exception.
    EXPECT_EQ(label->AddComponent("NoSuchType"), nullptr);
}

}  // namespace
}  // namespace rovane::engine::test
