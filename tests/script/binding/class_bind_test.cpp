/*
 * Binds script classes to scene objects from stored records and checks the instances, the log and
 * the binder afterwards. Many tests go through BindScene, which loads a document and runs frames,
 * then read members of the instance found on Holder; others call AddClass on a binder made in
 * code. The engine, the script domain and the log are shared by the rows of a table test, so such
 * a test clears the log for each row and, where names would clash, destroys the scene too. A
 * binder whose pass completes is expected to remove itself; one whose pass ends early stays.
 */
#include "script/binding/class_bind.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/scene/prefab.h"
#include "engine/ui/text.h"
#include "script/api/object_wrappers.h"
#include "script/binding/class_bind_support.h"
#include "script/hotfix/behaviour_adapter.h"
#include "tests/script/binding/binding_fixture.h"
#include "tests/support/device_locale.h"

namespace rovane::script {

namespace {

using nlohmann::json;
using script::test::BindingTest;

class ClassBindTest : public BindingTest {
  protected:
    // A scene: "Tagged" with a Marker bound by its own binder, "Holder" with a
    // binder of `records`, and "Root" (active) with "Panel" (a Text), "Label"
    // (a sphere collider, a Text) and the inactive "Hidden". Returns Holder.
    engine::SceneObject* BindScene(json records) {
        // "Tagged" comes first: binders bind in the order they woke.
        auto roots = Load(json::array({
            {{"id", 6},
             {"name", "Tagged"},
             {"components", json::array({BinderComponent(json::array({Record("Marker")}))})}},
            {{"id", 1},
             {"name", "Holder"},
             {"components", json::array({BinderComponent(std::move(records))})}},
            {{"id", 2}, {"name", "Root"}},
            {{"id", 3}, {"name", "Panel"}, {"parent", 2}, {"components", json::array({{{"type", "Text"}}})}},
            {{"id", 4},
             {"name", "Label"},
             {"parent", 2},
             {"components",
              json::array({{{"type", "SphereCollider"}}, {{"type", "Text"}, {"fields", {{"text", "hi"}}}}})}},
            {{"id", 5}, {"name", "Hidden"}, {"parent", 2}, {"active", false}},
        }));
        // By the end of these frames the binders have run, and their own removal, which waits for
        // the end of a frame, has happened too.
        Wait();
        // Holder is the second object of the document, so this index has to follow if another is
        // put before it.
        return roots[1];
    }

    // The text form of a member of the Bound instance on `holder` ("" for null).
    std::string MemberText(engine::SceneObject& holder, const std::string& member) {
        // Looks for the class Bound only; tests that bind another class have to call InstanceOn
        // themselves.
        auto instance = InstanceOn(holder, "Bound");
        EXPECT_TRUE(instance);
        return ClassBindSupport(*Init::appdomain).FieldText(instance, member);
    }

    std::vector<std::string> Errors() { return log.Lines(base::LogLevel::Error); }

    // Leaves RequireBindFields and UseConstructor at the record's own defaults, unlike Record() of
    // the fixture, which writes both as true.
    static ClassBindRecord MakeRecord(const std::string& cls, bool activeAfter) {
        ClassBindRecord record;
        record.Namespace = "Fixtures";
        record.Class = cls;
        record.ActiveAfter = activeAfter;
        return record;
    }
};

// A row without `expected` must have an `error`, because the loop then searches the logged line
// for that text.
struct ValueCase {
    FieldType type;
    const char* member;
    const char* value;
    std::optional<std::string> expected;  // the member's text; none: not assigned
    const char* error;                    // the end of message A, or null for no message
};

// Each kind reads its text as the class library would, with the record's
// widths; a value that cannot be read logs message A and is skipped.
TEST_F(ClassBindTest, ReadsEachKindOfValue) {
    // Numbers that cannot be read are reported, but Bool has no such case in these rows: "yes" and
    // the empty text both give False with no message. The same member appears with good and bad
    // values, so that a refusal is seen to come from the text and not from the member: intValue
    // takes -5 but not 40000, which is above 32767.
    const ValueCase cases[] = {
        {FieldType::Short, "shortValue", "100000", "100000", nullptr},
        {FieldType::Int, "intValue", "-5", "-5", nullptr},
        {FieldType::Int, "intValue", "40000", std::nullopt,
         "Value was either too large or too small for an Int16."},
        {FieldType::Int, "intValue", "12a", std::nullopt, "Input string was not in a correct format."},
        {FieldType::UShort, "ushortValue", " 65535 ", "65535", nullptr},
        {FieldType::UInt, "uintValue", "-1", std::nullopt,
         "Value was either too large or too small for a UInt32."},
        {FieldType::Long, "longValue", "-9000000000", "-9000000000", nullptr},
        {FieldType::ULong, "ulongValue", "18446744073709551615", "18446744073709551615", nullptr},
        {FieldType::Float, "floatValue", "1,234.5", "1234.5", nullptr},
        {FieldType::Double, "doubleValue", "2.5e-3", "0.0025", nullptr},
        {FieldType::Decimal, "decimalValue", "-12.50", "-12.50", nullptr},
        {FieldType::Decimal, "decimalValue", "1e2", std::nullopt,
         "Input string was not in a correct format."},
        {FieldType::String, "stringValue", "any text", "any text", nullptr},
        {FieldType::Bool, "boolValue", "TRUE", "True", nullptr},
        {FieldType::Bool, "boolValue", "yes", "False", nullptr},
        {FieldType::Bool, "boolValue", "", "False", nullptr},
        // A Short (32 bits) does not fit a short member: the assignment fails.
        {FieldType::Short, "intValue", "7", std::nullopt, "赋值出错"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " \"" + c.value + "\"");
        // The counts below are for this row alone, so the lines of the row before have to go.
        log.Clear();
        Init::appdomain->FindType("Fixtures.Bound");
        engine::SceneObject* holder =
            BindScene(json::array({Record("Bound", json::array({FieldRecord(c.type, c.member, c.value)}))}));
        const std::string shown = MemberText(*holder, c.member);
        if (c.expected) {
            EXPECT_EQ(shown, *c.expected);
            EXPECT_TRUE(Errors().empty()) << Errors().front();
        } else {
            // Nothing was assigned, so the member still has its type's default, which reads as 0,
            // an empty text or False.
            EXPECT_TRUE(shown == "0" || shown == "" || shown == "False") << shown;
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_NE(Errors().front().find(c.error), std::string::npos) << Errors().front();
        }
        // BindScene makes objects with the same names for each row, and lookups go by name, so
        // those of this row must be gone before the next one loads. DestroyImmediate is used
        // because no frame runs in between to carry out a deferred removal.
        for (auto* root : engine::Engine::Current()->sceneManager().activeScene()->GetRootObjects()) {
            engine::Object::DestroyImmediate(root);
        }
    }
}

// Run in a child process under each device locale (below): a stored scene's
// numbers mean the same whatever the device's language.
TEST_F(ClassBindTest, DISABLED_ASceneBindsTheSameNumbersUnderTheDeviceLocale) {
    // Without these checks the test could pass in a process where the locale never took effect.
    ASSERT_FALSE(rovane::test_support::ExpectedCulture().empty());
    ASSERT_EQ(std::get<std::string>(Call("Fixtures.Cultures", "CurrentName")),
              rovane::test_support::ExpectedCulture());
    auto* holder = BindScene(json::array(
        {Record("Bound", json::array({FieldRecord(FieldType::Float, "floatValue", "1.5"),
                                      FieldRecord(FieldType::Double, "doubleValue", "-1,250.25"),
                                      FieldRecord(FieldType::Decimal, "decimalValue", "19.90")}))}));
    auto instance = InstanceOn(*holder, "Bound");
    ASSERT_TRUE(instance);
    // Exact comparison works because 1.5 and -1250.25 have exact binary forms. Read by German
    // rules, where the point groups digits, 1.5 would come out as 15.
    EXPECT_EQ(std::get<float>(Member(instance, "floatValue")), 1.5f);
    EXPECT_EQ(std::get<double>(Member(instance, "doubleValue")), -1250.25);
    // The decimal is compared as text written in the invariant culture, which also shows that its
    // trailing zero was kept.
    EXPECT_EQ(
        std::get<std::string>(Call("Fixtures.Cultures", "Invariant", {Member(instance, "decimalValue")})),
        "19.90");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A plain TEST, since this process only starts the children; each child sets up the binding
// fixture for itself. The test is named by a string that must match the one above.
TEST(ClassBindLocaleTest, ASceneBindsTheSameNumbersUnderEachDeviceLocale) {
    for (const rovane::test_support::DeviceLocale& locale : rovane::test_support::CommaLocales()) {
        EXPECT_TRUE(rovane::test_support::PassesUnderLocale(
            "ClassBindTest.DISABLED_ASceneBindsTheSameNumbersUnderTheDeviceLocale", locale));
    }
}

// A null `shown` marks a row whose assignment must fail; `readBack` is needed when the member is a
// property, as FieldText is asked for the field that holds its value.
struct ConversionCase {
    FieldType type;
    const char* member;
    const char* value;
    const char* shown;     // the member's text once bound; null: the assignment fails
    const char* readBack;  // the field behind a property, when `member` is one
};

// Members whose type is not the kind's own are filled as reflection fills
// them: the same widened numbers, boxes, nullables, statics and properties,
// and the same refusals.
TEST_F(ClassBindTest, ConvertedMembersGetWhatReflectionGives) {
    // The texts show the widening. 0.1 is read as a 32-bit float and then stored in a double, so
    // the float's rounding becomes visible as 0.100000001490116; 4000000000 in a float prints as
    // 4E+09. The last two rows are refused: a double does not narrow to a float, and a bool is not
    // a number.
    const ConversionCase cases[] = {
        {FieldType::Short, "wide", "7", "7", nullptr},
        {FieldType::Int, "wide", "-3", "-3", nullptr},
        {FieldType::Float, "precise", "0.1", "0.100000001490116", nullptr},
        {FieldType::UInt, "single", "4000000000", "4E+09", nullptr},
        {FieldType::Long, "precise", "-9000000000", "-9000000000", nullptr},
        {FieldType::Int, "anything", "-3", "-3", nullptr},
        {FieldType::Decimal, "comparable", "19.90", "19.90", nullptr},
        {FieldType::Short, "maybe", "4", "4", nullptr},
        {FieldType::Short, "shared", "11", "11", nullptr},
        {FieldType::Short, "Total", "9", "9", "_total"},
        {FieldType::Double, "single", "2.5", nullptr, nullptr},
        {FieldType::Bool, "wide", "true", nullptr, nullptr},
    };
    const ClassBindSupport support(*Init::appdomain);
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " \"" + c.value + "\"");
        log.Clear();
        auto* holder = BindScene(
            json::array({Record("Widening", json::array({FieldRecord(c.type, c.member, c.value)}))}));
        const std::string field = c.readBack ? c.readBack : c.member;
        const std::string bound = support.FieldText(InstanceOn(*holder, "Widening"), field);
        // A second instance that no binder touches. The same value is set on it through
        // ClassBindSupport, and both instances must then show the same text, so the binder's way
        // of filling members cannot drift from reflection.
        auto direct = *Init::appdomain->Instantiate("Fixtures.Widening");
        // ParseNumber is for numbers, so the Bool row parses a 1 as a Short just to have a value
        // here. That value goes unused: the row expects a failure, and the direct assignment is
        // skipped for Bool below.
        const script::Value value = support.ParseNumber(c.type == FieldType::Bool ? FieldType::Short : c.type,
                                                        c.type == FieldType::Bool ? "1" : c.value);
        if (c.shown) {
            EXPECT_EQ(bound, c.shown);
            EXPECT_TRUE(Errors().empty()) << Errors().front();
            // Total is a property, so SetProperty has to be used, and the result is read from the
            // field _total.
            if (c.readBack) {
                ASSERT_TRUE(support.SetProperty(direct, c.member, value));
            } else {
                ASSERT_TRUE(support.SetField(direct, c.member, value));
            }
            EXPECT_EQ(support.FieldText(direct, field), bound);
        } else {
            ASSERT_EQ(Errors().size(), 1u);
            // The searched text says that the assignment to this member failed. `field` is the
            // member's own name here, as no failing row has a `readBack`.
            EXPECT_NE(Errors().front().find("Fixtures.Widening." + field + "赋值出错"), std::string::npos)
                << Errors().front();
            if (c.type != FieldType::Bool) {
                EXPECT_THROW(support.SetField(direct, c.member, value), script::ScriptException);
            }
        }
        for (auto* root : engine::Engine::Current()->sceneManager().activeScene()->GetRootObjects()) {
            engine::Object::DestroyImmediate(root);
        }
    }
}

// The same record on many objects reads a text once, yet each object gets
// the values of its own record, and a text that cannot be read is reported
// for every object that has it.
TEST_F(ClassBindTest, EachObjectGetsItsOwnRecordsValuesWhenRecordsRepeat) {
    // Rows 0 and 1 are equal, as are 2 and 3, and row 4 differs from row 0 only in its last text.
    // If values were remembered by too small a part of the record, object 4 would wrongly get 5
    // instead of 6.
    const char* texts[][3] = {
        {"1", "a", "5"}, {"1", "a", "5"}, {"2", "b", "40000"}, {"2", "b", "40000"}, {"1", "a", "6"}};
    json objects = json::array();
    for (int i = 0; i < 5; ++i) {
        objects.push_back(
            {{"id", i + 1},
             {"name", "Holder" + std::to_string(i)},
             {"components",
              json::array({BinderComponent(json::array({Record(
                  "Bound", json::array({FieldRecord(FieldType::Short, "shortValue", texts[i][0]),
                                        FieldRecord(FieldType::String, "stringValue", texts[i][1]),
                                        FieldRecord(FieldType::Int, "intValue", texts[i][2])}))}))})}});
    }
    auto roots = Load(objects);
    Wait();
    const ClassBindSupport support(*Init::appdomain);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto instance = InstanceOn(*roots[i], "Bound");
        ASSERT_TRUE(instance);
        EXPECT_EQ(support.FieldText(instance, "shortValue"), texts[i][0]);
        EXPECT_EQ(support.FieldText(instance, "stringValue"), texts[i][1]);
        // Objects 2 and 3 carry 40000, which does not fit 16 bits, so their intValue stays 0 while
        // their other two members are filled.
        EXPECT_EQ(support.FieldText(instance, "intValue"), i == 2 || i == 3 ? "0" : texts[i][2]);
    }
    const auto errors = Errors();
    // One line for each of the two objects, in their order in the document: reading a bad text
    // once must not silence the report for the second object.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("自动绑定Holder2出错：Fixtures.Bound.intValue获取值40000出错："),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("自动绑定Holder3出错：Fixtures.Bound.intValue获取值40000出错："),
              std::string::npos)
        << errors[1];
}

// The whole line is compared, since people find a broken record by it: the object Holder, the
// class and member, the stored value, the class library's own reason, and at the end the note that
// the member was skipped.
TEST_F(ClassBindTest, MessagesNameTheObjectTheMemberAndTheValue) {
    BindScene(
        json::array({Record("Bound", json::array({FieldRecord(FieldType::Int, "intValue", "40000")}))}));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors().front(),
              "[Rovane Error] 自动绑定Holder出错：Fixtures.Bound.intValue获取值40000出错：Value was either "
              "too large or "
              "too small for an Int16.，已跳过");
}

// The members of one record bind in their order, however they are carried
// into the script: each failure is logged as it is reached, an object member
// between others is found in its turn, and a property that cannot be set
// ends the pass before the members after it.
TEST_F(ClassBindTest, AMixedRecordBindsInOrderUntilAPropertyCannotBeSet) {
    auto* holder = BindScene(
        json::array({Record("Bound", json::array({FieldRecord(FieldType::Int, "intValue", "40000"),
                                                  FieldRecord(FieldType::String, "stringValue", "first"),
                                                  FieldRecord(FieldType::Short, "Count", "5"),
                                                  FieldRecord(FieldType::SceneObject, "target", "Panel"),
                                                  FieldRecord(FieldType::Short, "intValue", "7"),
                                                  FieldRecord(FieldType::String, "nothing", "unused"),
                                                  FieldRecord(FieldType::Bool, "boolValue", "TRUE"),
                                                  FieldRecord(FieldType::String, "hidden", "x"),
                                                  FieldRecord(FieldType::Double, "doubleValue", "2.5")}))}));
    // The first error is a text that cannot be read, from the first record; the second is the
    // Short 7, which reads well but does not fit intValue. Neither stops the members after it, and
    // the record for `nothing` leaves no line at all.
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "[Rovane Error] 自动绑定Holder出错：Fixtures.Bound.intValue获取值40000出错：Value was either "
              "too large or "
              "too small for an Int16.，已跳过");
    EXPECT_NE(errors[1].find("自动绑定Holder出错：Fixtures.Bound.intValue赋值出错："), std::string::npos)
        << errors[1];
    EXPECT_EQ(MemberText(*holder, "stringValue"), "first");
    // The record names the property Count, so the value is looked for in the field _count.
    EXPECT_EQ(MemberText(*holder, "_count"), "5");
    EXPECT_NE(MemberText(*holder, "target"), "");
    EXPECT_EQ(MemberText(*holder, "boolValue"), "True");
    // This record stands after `hidden`, whose property has no setter. The pass ended there, so
    // the 2.5 never arrived, while boolValue just before it did.
    EXPECT_EQ(MemberText(*holder, "doubleValue"), "0");
    // The property failure is logged at the Exception level, which is why the error count above is
    // two and not three.
    const auto raised = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_NE(raised[0].find("Property set method not found."), std::string::npos) << raised[0];
}

// The stored text is in capitals, so the value is True only if the case is ignored. With its
// single record done, the binder must also have left the object.
TEST_F(ClassBindTest, ABoolRecordKeepsItsValueLowerCased) {
    auto* holder = BindScene(
        json::array({Record("Bound", json::array({FieldRecord(FieldType::Bool, "boolValue", "TRUE")}))}));
    EXPECT_EQ(MemberText(*holder, "boolValue"), "True");
    auto* binder = holder->GetComponent<ClassBind>();
    EXPECT_EQ(binder, nullptr);  // the pass removed the binder
}

// `readBack` serves the row for a member that does not exist: there is nothing to read under that
// name, so the row looks at `label` and expects it untouched.
struct LookupCase {
    FieldType type;
    const char* member;
    const char* value;
    const char* expectedObject;      // name of the object the member names; null: not assigned
    const char* readBack = nullptr;  // the member to look at, when not `member`
};

// Scene objects by "${this}", name, path and the root-and-path fallback
// (which also finds inactive objects); components by the member's type.
TEST_F(ClassBindTest, FindsSceneObjectsAndComponents) {
    // For components the part before the point names the object, and the member's type decides
    // which component is taken. "Panel.Label" shows it: the result sits on Panel, although another
    // object is called Label. A path reaches the inactive Hidden through its active root.
    const LookupCase cases[] = {
        {FieldType::SceneObject, "target", "${this}", "Holder"},
        {FieldType::SceneObject, "target", "Panel", "Panel"},
        {FieldType::SceneObject, "target", "Root/Panel", "Panel"},
        {FieldType::SceneObject, "target", "Root/Hidden", "Hidden"},
        {FieldType::SceneObject, "target", "Nothing", nullptr},
        {FieldType::EngineComponent, "label", "Label.Text", "Label"},
        {FieldType::EngineComponent, "place", "Panel.Label", "Panel"},
        {FieldType::EngineComponent, "marker", "Tagged", "Tagged"},
        // The short name "Collider" is part of "SphereCollider": that one is taken.
        {FieldType::EngineComponent, "hit", "Label", "Label"},
        {FieldType::EngineComponent, "label", "Root", nullptr},
        // No member of that name: nothing is assigned anywhere.
        {FieldType::EngineComponent, "missing", "Label", nullptr, "label"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " \"" + c.value + "\"");
        log.Clear();
        engine::SceneObject* holder =
            BindScene(json::array({Record("Bound", json::array({FieldRecord(c.type, c.member, c.value)}))}));
        auto instance = InstanceOn(*holder, "Bound");
        ASSERT_TRUE(instance);
        script::Value value = Member(instance, c.readBack ? c.readBack : c.member);
        // A member that was not assigned is a null reference, which reaches C++ as monostate.
        if (c.expectedObject == nullptr) {
            EXPECT_TRUE(std::holds_alternative<std::monostate>(value));
        } else {
            ASSERT_TRUE(std::holds_alternative<script::ScriptObject>(value)) << value.index();
            // The member holds a script-side object, so a script method is asked for the name of
            // the scene object behind it; this works alike for scene objects and components.
            script::Value name =
                Call("Fixtures.BindingProbe", "ObjectName", {std::get<script::ScriptObject>(value)});
            EXPECT_EQ(std::get<std::string>(name), c.expectedObject);
        }
        // A name that leads nowhere is not an error; the member is left null and the binding goes
        // on. The lines it does log are warnings, checked in a test further down.
        EXPECT_TRUE(Errors().empty());
        for (auto* root : engine::Engine::Current()->sceneManager().activeScene()->GetRootObjects()) {
            engine::Object::DestroyImmediate(root);
        }
    }
}

// The two flags give the hard cases: a component wanted before its own binder's turn, and two
// objects that each need the other's component.
struct OrderCase {
    const char* name;
    bool referencingFirst;  // the object whose field names the other's component comes first
    bool refersBack;        // the other names this one's component too
};

// A field naming a script component bound on another object gets it, also
// when that object's binder would run later.
TEST_F(ClassBindTest, ReferencesBetweenBoundObjectsResolveWhateverTheirOrder) {
    const OrderCase cases[] = {
        {"referenced object first", false, false},
        {"referencing object first", true, false},
        {"each names the other", true, true},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        json markerFields = json::array();
        // With this record the two objects form a circle, so neither could be finished completely
        // before the other is begun.
        if (c.refersBack) markerFields.push_back(FieldRecord(FieldType::EngineComponent, "owner", "Holder"));
        json holder = {
            {"id", 1},
            {"name", "Holder"},
            {"components",
             json::array({BinderComponent(json::array({Record(
                 "Bound", json::array({FieldRecord(FieldType::EngineComponent, "marker", "Tagged")}))}))})}};
        json tagged = {
            {"id", 2},
            {"name", "Tagged"},
            {"components", json::array({BinderComponent(json::array({Record("Marker", markerFields)}))})}};
        // The order in the document decides which binder wakes first, and with it which one would
        // bind first.
        auto roots = Load(c.referencingFirst ? json::array({holder, tagged}) : json::array({tagged, holder}));
        Wait();
        // The returned list follows the document, so the positions swap along with the order.
        engine::SceneObject* holderObject = roots[c.referencingFirst ? 0 : 1];
        engine::SceneObject* taggedObject = roots[c.referencingFirst ? 1 : 0];
        auto bound = InstanceOn(*holderObject, "Bound");
        auto marker = InstanceOn(*taggedObject, "Marker");
        ASSERT_TRUE(bound);
        ASSERT_TRUE(marker);
        script::Value named = Member(bound, "marker");
        ASSERT_TRUE(std::holds_alternative<script::ScriptObject>(named));
        // It must be the very instance that the adaptor on Tagged holds, not a second one made to
        // satisfy the reference. The counts below confirm it: one adaptor on each object, even
        // when one was bound early for the other.
        EXPECT_EQ(std::get<script::ScriptObject>(named), marker);
        if (c.refersBack) {
            script::Value back = Member(marker, "owner");
            ASSERT_TRUE(std::holds_alternative<script::ScriptObject>(back));
            EXPECT_EQ(std::get<script::ScriptObject>(back), bound);
        }
        // Each binder bound once and is gone.
        EXPECT_EQ(holderObject->GetComponents<BehaviourAdapter::Adaptor>().size(), 1u);
        EXPECT_EQ(taggedObject->GetComponents<BehaviourAdapter::Adaptor>().size(), 1u);
        EXPECT_EQ(holderObject->GetComponent<ClassBind>(), nullptr);
        EXPECT_EQ(taggedObject->GetComponent<ClassBind>(), nullptr);
        // A reference that was merely late must not be reported as missing.
        EXPECT_TRUE(log.Lines(base::LogLevel::Warning).empty()) << log.Lines(base::LogLevel::Warning).front();
        EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
        for (auto* root : engine::Engine::Current()->sceneManager().activeScene()->GetRootObjects()) {
            engine::Object::DestroyImmediate(root);
        }
    }
}

// An object that has no component of the member's type: a warning names
// the member and the object.
TEST_F(ClassBindTest, AComponentTheNamedObjectLacksIsSkippedWithAWarning) {
    auto* holder = BindScene(json::array(
        {Record("Bound", json::array({FieldRecord(FieldType::EngineComponent, "marker", "Panel"),
                                      FieldRecord(FieldType::EngineComponent, "label", "Root")}))}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Member(InstanceOn(*holder, "Bound"), "marker")));
    // Both objects exist but lack the component: the first line says that no Marker was found on
    // Panel, the second that no Text was found on Root. Both appear, in the order of the records,
    // so the first miss does not end the pass.
    EXPECT_EQ(
        log.Lines(base::LogLevel::Warning),
        (std::vector<std::string>{
            "[Rovane Warnning] 自动绑定Holder出错：Fixtures.Bound.marker找不到Panel上的Marker组件，已跳过",
            "[Rovane Warnning] 自动绑定Holder出错：Fixtures.Bound.label找不到Root上的Text组件，已跳过"}));
    EXPECT_TRUE(Errors().empty());
}

// AddClass writes to the record it is given: "Label.Text" becomes "Label", and the record is
// marked as having its data bound. Code that reuses a record sees the shortened value.
TEST_F(ClassBindTest, AnEngineComponentRecordKeepsTheObjectPartOfItsValue) {
    auto roots = Load(json::array({
        {{"id", 1}, {"name", "Label"}, {"components", json::array({{{"type", "Text"}}})}},
    }));
    auto* binder = roots.front()->AddComponent<ClassBind>();
    ClassBindRecord record;
    record.Namespace = "Fixtures";
    record.Class = "Bound";
    // Without this flag the field records would be ignored and the value would stay as written.
    record.RequireBindFields = true;
    record.Fields = FieldList({ClassFieldRecord{FieldType::EngineComponent, "label", "Label.Text", {}}});
    binder->AddClass(record);
    EXPECT_EQ(record.Fields.Items().front().value, "Label");
    EXPECT_TRUE(record.BoundData());
}

// The last flag of Record() is UseConstructor, here false. In C# field initialisers run as part of
// the constructor, so skipping it leaves `initialised` at 0 as well as `constructed` at False. The
// record's fields are set afterwards and do not depend on it.
TEST_F(ClassBindTest, WithoutTheConstructorInitialisersDoNotRunButFieldsAreFilled) {
    auto* holder = BindScene(json::array({Record(
        "Bound", json::array({FieldRecord(FieldType::Short, "shortValue", "3")}), true, true, false)}));
    EXPECT_EQ(MemberText(*holder, "constructed"), "False");
    EXPECT_EQ(MemberText(*holder, "initialised"), "0");
    EXPECT_EQ(MemberText(*holder, "shortValue"), "3");
}

// The second flag is RequireBindFields, here false: the record still carries shortValue 3, yet the
// member keeps its 0.
TEST_F(ClassBindTest, FieldsAreIgnoredUnlessRequired) {
    auto* holder = BindScene(json::array(
        {Record("Bound", json::array({FieldRecord(FieldType::Short, "shortValue", "3")}), true, false)}));
    EXPECT_EQ(MemberText(*holder, "shortValue"), "0");
}

// The unknown class stands first on purpose, so that Bound after it shows the pass continuing. A
// class that is found but whose constructor throws does end the pass, as a later test shows.
TEST_F(ClassBindTest, AnUnknownClassAttachesNothingAndThePassGoesOn) {
    auto* holder = BindScene(json::array({Record("NoSuchClass"), Record("Bound")}));
    auto adaptors = holder->GetComponents<BehaviourAdapter::Adaptor>();
    ASSERT_EQ(adaptors.size(), 1u);
    EXPECT_TRUE(InstanceOn(*holder, "Bound"));
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

// AddClass works at once, with no frame run in between. A test or script that calls it with
// ActiveAfter may use the instance on the next line, with Awake and OnEnable already behind it.
TEST_F(ClassBindTest, ActiveAfterWakesAndEnablesBeforeAddClassReturns) {
    auto* holder = engine::SceneObject::Create("Holder");
    auto* binder = holder->AddComponent<ClassBind>();
    ClassBindRecord record;
    record.Namespace = "Fixtures";
    record.Class = "Bound";
    record.ActiveAfter = true;
    EXPECT_FALSE(binder->AddClass(record).has_value());
    // Enabled is already true inside Awake, and OnEnable follows it. Reading the journal also
    // empties it, so the next read holds only what the one frame added.
    EXPECT_EQ(Journal(), "Bound.Awake enabled=True|Bound.OnEnable");
    auto* adaptor = holder->GetComponent<BehaviourAdapter::Adaptor>();
    ASSERT_NE(adaptor, nullptr);
    EXPECT_TRUE(adaptor->enabled());
    EXPECT_TRUE(adaptor->awaked());
    Wait(1);
    EXPECT_EQ(Journal(), "Bound.Update");

    // The same record now adds a second adaptor to the same object. The single Update seen after
    // the next frame comes from the first adaptor.
    record.ActiveAfter = false;
    binder->AddClass(record);
    Wait(1);
    EXPECT_EQ(Journal(), "Bound.Update");  // the second adaptor stays disabled: no Awake, no Update
    EXPECT_FALSE(holder->GetComponents<BehaviourAdapter::Adaptor>().back()->enabled());
}

// An RBehaviour differs from an ordinary behaviour in two ways seen here: AddClass gives back an
// id for it, and after Awake the frames no longer call it.
TEST_F(ClassBindTest, AnRBehaviourGetsItsObjectOnlyAwakeAndReturnsItsId) {
    auto* holder = engine::SceneObject::Create("Hero");
    auto* binder = holder->AddComponent<ClassBind>();
    // The binder is handed over as its script wrapper, so the call into AddClass comes from the
    // script side, as game code makes it. The id returns as text and is checked to be a positive
    // number.
    std::string id = std::get<std::string>(
        Call("Fixtures.RuntimeBinding", "BindPlayer",
             {script::ScriptObject::Wrap(script::ObjectWrappers::Get(Init::appdomain->Native(), binder))}));
    EXPECT_EQ(Journal(), "Player.Awake Hero");
    EXPECT_GT(std::stoi(id), 0);
    auto* adaptor = holder->GetComponent<BehaviourAdapter::Adaptor>();
    EXPECT_TRUE(adaptor->isRBehaviour());
    EXPECT_FALSE(adaptor->isBehaviour());
    Wait(2);
    EXPECT_EQ(Journal(), "");  // no Update for an RBehaviour
    // Plain gets an Awake too but no id, so a caller must be ready for an empty result.
    auto plainRecord = MakeRecord("Plain", true);
    auto plain = binder->AddClass(plainRecord);
    EXPECT_FALSE(plain.has_value());
    EXPECT_EQ(Journal(), "Plain.Awake");
}

// The script text and the C++ record have to agree on the defaults: the namespace is
// HotUpdateScripts and the class is empty.
TEST_F(ClassBindTest, ScriptsSeeTheRecordsDefaults) {
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.RuntimeBinding", "Describe")),
              "HotUpdateScripts||False|True");
    ClassBindRecord record;
    // The point is added even when the class is empty, but it goes with the namespace: an empty
    // namespace gives "Foo" and not ".Foo".
    EXPECT_EQ(record.FullName(), "HotUpdateScripts.");
    record.Namespace = "";
    record.Class = "Foo";
    EXPECT_EQ(record.FullName(), "Foo");
}

// Tagged has a binder of its own in the scene BindScene loads. Each of the two must fill its own
// object and then remove itself, without ending the other's work.
TEST_F(ClassBindTest, TwoBindersBindIndependentlyAndBindRunsOnce) {
    auto* holder = BindScene(json::array({Record("Bound")}));
    auto* tagged = engine::SceneObject::Find("Tagged");
    ASSERT_NE(tagged, nullptr);
    EXPECT_TRUE(InstanceOn(*holder, "Bound"));
    EXPECT_TRUE(InstanceOn(*tagged, "Marker"));
    EXPECT_EQ(holder->GetComponent<ClassBind>(), nullptr);
    EXPECT_EQ(tagged->GetComponent<ClassBind>(), nullptr);
}

// A binder added in code starts with one null entry, so code that walks ScriptsToBind has to
// expect null. Such an entry binds nothing, and the binder stays on its object instead of removing
// itself.
TEST_F(ClassBindTest, ABinderMadeInCodeKeepsItsEmptyEntryAndStays) {
    auto* holder = engine::SceneObject::Create("Holder");
    auto* binder = holder->AddComponent<ClassBind>();
    ASSERT_EQ(binder->ScriptsToBind.size(), 1u);
    EXPECT_EQ(binder->ScriptsToBind.front(), nullptr);
    Wait();
    // The flag is set although nothing was bound, and it is what makes the later call to Bind do
    // nothing, even with a real record in the list by then.
    EXPECT_TRUE(binder->binding());
    EXPECT_EQ(holder->GetComponent<ClassBind>(), binder);
    binder->ScriptsToBind = {std::make_shared<ClassBindRecord>(MakeRecord("Bound", true))};
    binder->Bind();  // the pass ran already: nothing more
    EXPECT_FALSE(InstanceOn(*holder, "Bound"));
}

// Once the runtime is ready a new binder binds as it wakes, so a prefab made
// at run time has its classes when Instantiate returns.
TEST_F(ClassBindTest, ABinderMadeAfterTheRuntimeIsReadyBindsAtOnce) {
    // The whole test depends on this: with the flag false a new binder waits instead of binding as
    // it wakes.
    ASSERT_TRUE(Init::Inited);
    const json prefab = {
        {"objects",
         json::array({{{"id", 1},
                       {"name", "Spawned"},
                       {"components", json::array({BinderComponent(json::array({Record("Bound")}))})}}})}};
    struct Case {
        const char* name;
        std::function<engine::SceneObject*()> make;
    };
    const Case cases[] = {
        {"a prefab instantiated", [&] { return engine::Prefab::Instantiate(prefab); }},
        {"a scene document read", [&] { return engine::SceneFormat::Read(prefab).front(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        engine::SceneObject* made = test.make();
        // Checked before any frame has run, so the class must have been attached inside the call
        // that made the object.
        EXPECT_TRUE(InstanceOn(*made, "Bound"));
        ASSERT_NE(made->GetComponent<ClassBind>(), nullptr);
        EXPECT_TRUE(made->GetComponent<ClassBind>()->binding());
        // No timer is pending, so the binder did not merely start a wait that happened to end
        // quickly.
        EXPECT_EQ(engine.timers().PendingCount(), 0u);
        engine.RunFrame();  // the binder's removal is deferred to the end of the frame
        EXPECT_EQ(made->GetComponent<ClassBind>(), nullptr);
    }
}

// The flag is lowered before the scene is loaded, so that the binder wakes into its wait. It is
// raised again only after the binder is destroyed: a wait that outlived its binder would then end
// and bind Bound to the object, or log an exception.
TEST_F(ClassBindTest, ABinderDestroyedWhileWaitingBindsNothing) {
    Init::Inited = false;
    auto roots =
        Load(json::array({{{"id", 1},
                           {"name", "Holder"},
                           {"components", json::array({BinderComponent(json::array({Record("Bound")}))})}}}));
    Wait(3);
    EXPECT_FALSE(InstanceOn(*roots.front(), "Bound"));  // still waiting
    engine::Object::DestroyImmediate(roots.front()->GetComponent<ClassBind>());
    // This also restores the static flag, which later tests in the process expect to be true.
    Init::Inited = true;
    Wait(3);
    EXPECT_FALSE(InstanceOn(*roots.front(), "Bound"));
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

// Failing comes first, so the missing Bound shows that the exception ended the pass. It is logged
// once and does not reach the frame loop or the test.
TEST_F(ClassBindTest, AFailingConstructorEndsThePassAndIsLogged) {
    auto* holder = BindScene(json::array({Record("Failing"), Record("Bound")}));
    EXPECT_FALSE(InstanceOn(*holder, "Bound"));
    EXPECT_NE(holder->GetComponent<ClassBind>(), nullptr);  // the pass ended early: the binder stays
    auto exceptions = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions.front().find("no"), std::string::npos);
}

// The scene has exactly two texts, on Panel and Label, and they come in document order.
// Deactivating Panel must not change the count, since the lookup of components by name relies on
// inactive objects being listed too.
TEST_F(ClassBindTest, FindObjectsOfTypeAllIncludesInactiveObjects) {
    BindScene(json::array({Record("Bound")}));
    auto texts = ClassBind::FindObjectsOfTypeAll<engine::Text>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->sceneObject()->name, "Panel");
    EXPECT_EQ(texts[1]->sceneObject()->name, "Label");
    engine::SceneObject::Find("Panel")->SetActive(false);
    EXPECT_EQ(ClassBind::FindObjectsOfTypeAll<engine::Text>().size(), 2u);
}

}  // namespace

}  // namespace rovane::script
