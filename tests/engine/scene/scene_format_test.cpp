/*
 * Checks how scene documents in JSON become live objects and how live objects are written back. A
 * behaviour with many kinds of field is registered under a type name and filled from one shared
 * document, so the tests can compare members with stored values, repeat the round trip and copy
 * the tree as a prefab. Failure has two levels: a broken structure throws before objects are
 * created, while a single unsuitable value costs a warning and leaves the default. The fixture
 * registers the types first, because the reader finds components by those names.
 */
#include "engine/scene/scene_format.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/field_table.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::SceneObject;
using nlohmann::json;

// The gap between 0 and 5 tells the stored value from the enumerator's position: Document() stores
// 5 and the test expects Busy, which is second in the list.
enum class Mode { Idle = 0, Busy = 5 };

// Element type of Settings::entries, which covers records nested in a list. A key missing from an
// element leaves the default, so {"key":"none"} ends with a null target.
struct Entry {
    std::string key;
    int count = 0;
    engine::Ref<SceneObject> target;
};

// The initial values matter: a field that is absent or skipped keeps them, and the tests compare
// against them.
class Settings : public engine::Behaviour {
  public:
    bool flag = false;
    int number = 0;
    int64_t big = 0;
    float ratio = 0;
    std::string text;
    Mode mode = Mode::Idle;
    engine::Vector2 size;
    engine::Color tint;
    engine::AssetReference asset;
    engine::Ref<SceneObject> target;
    engine::Ref<Settings> peer;
    std::vector<int> numbers;
    std::vector<Entry> entries;
    // Left out of the field table in RegisterTypes(), so it is no stored field: true can come only
    // from Awake().
    bool awakeSawPeer = false;
    void Awake() override { awakeSawPeer = peer.Get() != nullptr; }
};

// Runs again for each test, because googletest builds a new fixture per test, so registering the
// same name twice must do no harm. The strings are the type names and keys that the documents use.
void RegisterTypes() {
    engine::RegisterRecordType<Entry>("SceneFormatTest.Entry",
                                      {
                                          engine::Field<Entry>("key", &Entry::key),
                                          engine::Field<Entry>("count", &Entry::count),
                                          engine::Field<Entry>("target", &Entry::target),
                                      });
    engine::RegisterComponentType<Settings>("SceneFormatTest.Settings",
                                            {
                                                engine::Field<Settings>("flag", &Settings::flag),
                                                engine::Field<Settings>("number", &Settings::number),
                                                engine::Field<Settings>("big", &Settings::big),
                                                engine::Field<Settings>("ratio", &Settings::ratio),
                                                engine::Field<Settings>("text", &Settings::text),
                                                engine::Field<Settings>("mode", &Settings::mode),
                                                engine::Field<Settings>("size", &Settings::size),
                                                engine::Field<Settings>("tint", &Settings::tint),
                                                engine::Field<Settings>("asset", &Settings::asset),
                                                engine::Field<Settings>("target", &Settings::target),
                                                engine::Field<Settings>("peer", &Settings::peer),
                                                engine::Field<Settings>("numbers", &Settings::numbers),
                                                engine::Field<Settings>("entries", &Settings::entries),
                                            });
}

// Child stands before its parent, and Root refers to object 3 further down, so links cannot be
// resolved in a single pass from top to bottom. Component references occur in both spellings,
// {"ref":2} alone and with a "component" name. The key "unknown" and the type "NotRegistered"
// match nothing in RegisterTypes().
json Document() {
    return json::parse(R"({"objects":[
      {"id":2,"name":"Child","parent":1,"components":[
        {"type":"SceneFormatTest.Settings","enabled":false,"fields":{"number":7,"peer":{"ref":1,"component":"SceneFormatTest.Settings"}}}]},
      {"id":1,"name":"Root","active":true,"parent":0,"dontDestroy":false,"components":[
        {"type":"SceneFormatTest.Settings","fields":{
          "flag":true,"number":-12,"big":9000000000,"ratio":0.25,"text":"说明","mode":5,
          "size":{"x":3,"y":4},"tint":{"r":0.5},"asset":{"asset":"Assets/Icons/a.png","type":"Texture"},
          "target":{"ref":3},"peer":{"ref":2},"numbers":[1,2,3],
          "entries":[{"key":"k","count":2,"target":{"ref":2}},{"key":"none"}],"unknown":1}},
        {"type":"NotRegistered"}]},
      {"id":3,"name":"Hidden","active":false,"parent":1},
      {"id":4,"name":"Second root"}]})");
}

class SceneFormatTest : public EngineTest {
  protected:
    SceneFormatTest() { RegisterTypes(); }
    base::CapturedLog quiet;  // keeps expected warnings off the test output
};

TEST_F(SceneFormatTest, ReadsObjectsComponentsAndEveryFieldKind) {
    // Opened inside the test, so the warning count at the end is about this Read().
    base::CapturedLog log;
    auto roots = engine::SceneFormat::Read(Document());
    ASSERT_EQ(roots.size(), 2u);
    SceneObject* root = roots[0];
    EXPECT_EQ(root->name, "Root");
    EXPECT_EQ(roots[1]->name, "Second root");
    ASSERT_EQ(root->ChildCount(), 2u);
    SceneObject* child = root->FindChild("Child");
    SceneObject* hidden = root->FindChild("Hidden");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(root->GetChild(0), child) << "siblings keep document order";
    EXPECT_FALSE(hidden->activeInHierarchy());

    auto* settings = root->GetComponent<Settings>();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->flag);
    EXPECT_EQ(settings->number, -12);
    // 9000000000 needs more than 32 bits; cut down to 32 it would read as 410065408.
    EXPECT_EQ(settings->big, 9000000000);
    EXPECT_EQ(settings->ratio, 0.25f);
    EXPECT_EQ(settings->text, "说明");
    EXPECT_EQ(settings->mode, Mode::Busy);
    EXPECT_EQ(settings->size, (engine::Vector2{3, 4}));
    // The document gives only "r":0.5. The other channels keep the 1 of a default Color instead of
    // dropping to 0.
    EXPECT_EQ(settings->tint, (engine::Color{0.5f, 1, 1, 1}));
    EXPECT_EQ(settings->asset, (engine::AssetReference{"Assets/Icons/a.png", "Texture"}));
    EXPECT_EQ(settings->target.Get(), hidden);
    auto* childSettings = child->GetComponent<Settings>();
    // Stored as just {"ref":2}: the component on object 2 is found from the type that the field
    // declares.
    EXPECT_EQ(settings->peer.Get(), childSettings);
    EXPECT_EQ(settings->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(settings->entries.size(), 2u);
    EXPECT_EQ(settings->entries[0].key, "k");
    EXPECT_EQ(settings->entries[0].count, 2);
    EXPECT_EQ(settings->entries[0].target.Get(), child);
    EXPECT_EQ(settings->entries[1].key, "none");
    EXPECT_EQ(settings->entries[1].target.Get(), nullptr);

    EXPECT_FALSE(childSettings->enabled());
    EXPECT_EQ(childSettings->peer.Get(), settings);
    // Awake ran after every field of the document was read.
    EXPECT_TRUE(settings->awakeSawPeer);
    // Child's component is disabled and was woken all the same. The two peers point at each other,
    // so the one that wakes first sees its peer only if both were linked before.
    EXPECT_TRUE(childSettings->awakeSawPeer);
    // A single warning also shows that the key "unknown" among Root's fields is passed over
    // silently.
    EXPECT_EQ(log.Lines(base::LogLevel::Warning).size(), 1u) << "the unregistered component";
}

// Small and large field objects are searched differently: both find every
// stored field, and keys that only share a length with one are not taken.
TEST_F(SceneFormatTest, FieldsAreFoundAmongAnyNumberOfOtherKeys) {
    // Together with the four fixed keys this gives field objects of 4, 7 and 44 keys.
    for (int padding : {0, 3, 40}) {
        // The misspelt keys have the lengths of flag and number. Matching by length alone could
        // turn flag on or read 9 instead of 5.
        json fields = {{"number", 5}, {"text", "t"}, {"flaG", true}, {"numbeR", 9}};
        // nlohmann::json keeps object keys sorted by default, so the pad keys fall between
        // "number" and "text" and push "text" further back.
        for (int n = 0; n < padding; ++n) fields["pad" + std::to_string(n)] = n;
        // json::array states that the one-element lists are arrays; with bare braces the library
        // would have to deduce it.
        json document = {
            {"objects", json::array({{{"id", 1},
                                      {"components", json::array({{{"type", "SceneFormatTest.Settings"},
                                                                   {"fields", fields}}})}}})}};
        auto roots = engine::SceneFormat::Read(document);
        ASSERT_EQ(roots.size(), 1u);
        auto* settings = roots[0]->GetComponent<Settings>();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->number, 5) << padding << " other keys";
        EXPECT_EQ(settings->text, "t") << padding << " other keys";
        EXPECT_FALSE(settings->flag) << padding << " other keys";
        engine::Object::DestroyImmediate(roots[0]);
    }
}

// The first written document is the reference: reading and writing it again must give equal JSON.
// Document() itself cannot serve, since it starts with Child and holds a component that the writer
// drops.
TEST_F(SceneFormatTest, WritesWhatItReads) {
    auto roots = engine::SceneFormat::Read(Document());
    const json written = engine::SceneFormat::Write({roots[0], roots[1]});
    // Ids are renumbered depth first, so compare a second round trip.
    for (SceneObject* root : roots) SceneObject::DestroyImmediate(root);
    auto again = engine::SceneFormat::Read(written);
    EXPECT_EQ(engine::SceneFormat::Write({again[0], again[1]}), written);
    const json& first = written["objects"][0];
    EXPECT_EQ(first["name"], "Root");
    EXPECT_EQ(first["components"].size(), 1u) << "the unregistered component is not written";
    // Document() stored {"ref":2} without a component here. The writer adds the type name, and 2
    // is Child's number because it follows Root depth first.
    EXPECT_EQ(first["components"][0]["fields"]["peer"],
              json({{"ref", 2}, {"component", "SceneFormatTest.Settings"}}));
}

TEST_F(SceneFormatTest, RefusesMalformedDocumentsBeforeCreatingAnything) {
    // Valid JSON with a fault in its structure. In order: no enclosing object, objects that are no
    // array, a missing id, id 0 (which "parent":0 uses for no parent), a repeated id, an unknown
    // parent, a parent cycle, wrong kinds for name and active, a component without a type, and
    // fields that are no object. The last type, X, is not registered and still has to throw.
    const char* cases[] = {
        R"([])",
        R"({"objects":{}})",
        R"({"objects":[{"name":"no id"}]})",
        R"({"objects":[{"id":0}]})",
        R"({"objects":[{"id":1},{"id":1}]})",
        R"({"objects":[{"id":1,"parent":5}]})",
        R"({"objects":[{"id":1,"parent":2},{"id":2,"parent":1}]})",
        R"({"objects":[{"id":1,"name":7}]})",
        R"({"objects":[{"id":1,"active":"yes"}]})",
        R"({"objects":[{"id":1,"components":[{"fields":{}}]}]})",
        R"({"objects":[{"id":1,"components":[{"type":"X","fields":[]}]}]})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(engine::SceneFormat::Read(json::parse(text)), engine::SceneFormatError);
    }
    // Looked at once after all the refusals: a reader that created objects before finding the
    // fault would leave some behind here. `engine->` is the fixture's member, while `engine::` can
    // only name the namespace.
    EXPECT_TRUE(engine->sceneManager().activeScene()->GetRootObjects().empty());
}

TEST_F(SceneFormatTest, AValueThatDoesNotFitIsSkippedWithAWarning) {
    struct Case {
        const char* fields;
        // Expected after the type name in the warning, as in SceneFormatTest.Settings.number.
        const char* field;
    };
    // 3000000000 is above the 32-bit int limit of 2147483647, 1e300 is above the largest float of
    // about 3.4e38, and 1.5 has a fraction. Kinds are not converted either: "7" is no number and 1
    // is no bool.
    const Case cases[] = {
        {R"({"number":"7"})", "number"}, {R"({"number":3000000000})", "number"},
        {R"({"number":1.5})", "number"}, {R"({"flag":1})", "flag"},
        {R"({"ratio":1e300})", "ratio"}, {R"({"text":null})", "text"},
        {R"({"target":5})", "target"},   {R"({"numbers":[1,"x"]})", "numbers"},
        {R"({"size":[1,2]})", "size"},   {R"({"asset":{"type":"T"}})", "asset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        base::CapturedLog log;
        json document = {{"objects",
                          {{{"id", 1},
                            {"components",
                             {{{"type", "SceneFormatTest.Settings"}, {"fields", json::parse(c.fields)}}}}}}}};
        auto roots = engine::SceneFormat::Read(document);
        auto* settings = roots[0]->GetComponent<Settings>();
        ASSERT_NE(settings, nullptr);
        // Checked in all cases, though only some aim at these two fields. For [1,"x"] the list
        // must be empty, not {1}: one bad element rejects the whole value.
        EXPECT_EQ(settings->number, 0);
        EXPECT_TRUE(settings->numbers.empty());
        ASSERT_EQ(log.Lines(base::LogLevel::Warning).size(), 1u);
        EXPECT_NE(
            log.Lines(base::LogLevel::Warning)[0].find(std::string("SceneFormatTest.Settings.") + c.field),
            std::string::npos);
        SceneObject::DestroyImmediate(roots[0]);
    }
}

TEST_F(SceneFormatTest, APrefabCopyPointsInsideAtTheCopyAndOutsideAtTheOriginalTarget) {
    SceneObject* outside = SceneObject::Create("Outside");
    auto roots = engine::SceneFormat::Read(Document());
    SceneObject* original = roots[0];
    auto* originalSettings = original->GetComponent<Settings>();
    // Root's stored target was Hidden, inside the tree to be copied. Now it lies outside, where
    // the copy has no counterpart for it.
    originalSettings->target = outside;
    // A mark on the original that the copy must not take over.
    original->DontDestroyOnLoad();

    SceneObject* copy = engine::Prefab::Instantiate(*original);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->name, "Root");
    EXPECT_FALSE(copy->dontDestroyOnLoad());
    auto* copied = copy->GetComponent<Settings>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target.Get(), outside);
    // In the original this leads to the original Child. The copy has to be rewired to its own
    // Child, or changes through it would reach the original.
    EXPECT_EQ(copied->peer.Get(), copy->FindChild("Child")->GetComponent<Settings>());
    EXPECT_EQ(copied->entries[0].target.Get(), copy->FindChild("Child"));
    EXPECT_EQ(copied->text, "说明");
    EXPECT_FALSE(copy->FindChild("Hidden")->activeSelf());
}

TEST_F(SceneFormatTest, PrefabDocumentsGoUnderTheGivenParent) {
    SceneObject* parent = SceneObject::Create("Canvas");
    SceneObject* instance = engine::Prefab::Instantiate(Document(), parent);
    EXPECT_EQ(instance->parent(), parent);
    // Both roots of the document go under the parent, but the call returns just the first one,
    // Root.
    EXPECT_EQ(parent->ChildCount(), 2u);
    EXPECT_EQ(SceneObject::Find("Canvas/Root/Child"), instance->FindChild("Child"));
    // An empty list has no root to return, so it throws instead of giving null.
    EXPECT_THROW(engine::Prefab::Instantiate(json::parse(R"({"objects":[]})")), engine::SceneFormatError);
}

}  // namespace
}  // namespace rovane::engine::test
