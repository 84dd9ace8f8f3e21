// The scene object's generic component operations as scripts call them
// (through the hand-written redirections), and their edge cases.
#include "script/hotfix/register_clr_method_redirection_helper.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/reflection.h>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "script/api/managed_error.h"
#include "script/api/object_wrappers.h"
#include "script/hotfix/behaviour_adapter.h"
#include "script/runtime/script_exception.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;
using Helper = script::RegisterCLRMethodRedirectionHelper;

// Reaches the component operations in two ways: through the script class Fixtures.Components, as a
// game would, and by calling the helper's functions directly with hand-made arguments that a
// script's generic call would not produce.
class ComponentRedirectionTest : public ScriptSceneTest {
  protected:
    script::Value Components(const char* method, script::ValueList arguments) {
        return Call("Fixtures.Components", method, std::move(arguments));
    }
    // Leads from a script wrapper to the engine object behind it, so that a test can check the
    // components on the native side without going through the operations it is testing.
    static engine::SceneObject* Native(const script::ScriptObject& wrapper) {
        return script::ObjectWrappers::ResolveAs<engine::SceneObject>(wrapper.Get());
    }
    // A Type[] of the named fixture classes, as a generic call passes its type arguments.
    static MonoArray* TypeArguments(std::initializer_list<const char*> names) {
        MonoDomain* domain = Init::appdomain->Native();
        // The elements are declared as plain objects, which can hold the reflection type objects
        // stored below. An empty list of names gives an array of length zero, not null.
        MonoArray* array = mono_array_new(domain, mono_get_object_class(), names.size());
        uintptr_t index = 0;
        for (const char* name : names) {
            MonoType* type = mono_class_get_type(Init::appdomain->FindType(name)->Native());
            // A managed reference is stored through this macro, not by plain assignment, so that
            // Mono's garbage collector is told of the write.
            mono_array_setref(array, index++,
                              reinterpret_cast<MonoObject*>(mono_type_get_object(domain, type)));
        }
        return array;
    }
};

TEST_F(ComponentRedirectionTest, AnAddedScriptComponentComesBackAsTheSameInstance) {
    auto object = NewObject("Hero");
    auto added = Object(Components("AddRecorder", {object}));
    EXPECT_EQ(added.Type().FullName(), "Fixtures.Recorder");
    // Compares instances, not just types: the lookup must return the very object that the add
    // returned.
    EXPECT_EQ(Object(Components("GetRecorder", {object})), added);
    EXPECT_TRUE(std::get<bool>(Components("SameRecorderTwice", {object})));
    EXPECT_TRUE(std::get<bool>(Components("SameObjectBack", {object})));
    // Its native counterpart is an adaptor on the object that holds it.
    auto adaptors = Native(object)->GetComponents<BehaviourAdapter::Adaptor>();
    ASSERT_EQ(adaptors.size(), 1u);
    EXPECT_EQ(adaptors[0]->ILInstance(), added);
    EXPECT_EQ(adaptors[0]->AppDomain(), Init::appdomain.get());
    // The script instance carries the engine id of its adaptor in its handle property; this ties
    // the two halves together.
    EXPECT_EQ(std::get<int64_t>(added.Type().GetProperty(added, "handle")), adaptors[0]->InstanceId());
    // Both events have run without a frame having passed, so they belong to the add itself. A
    // single pair also shows that the lookups above created no second component.
    EXPECT_EQ(Journal(), "Awake|OnEnable");
}

// Each instantiation of a generic script behaviour is made with its type
// arguments, gets the engine's events and is found again by its own type.
TEST_F(ComponentRedirectionTest, GenericScriptBehavioursAreAddedWithTheirTypeArguments) {
    auto object = NewObject("Hero");
    // Tagged`1 is the runtime's name for a generic class with one type parameter.
    EXPECT_EQ(std::get<std::string>(Components("AddTagged", {object})), "Tagged`1 True True");
    EXPECT_EQ(Journal(), "Awake Int32|Awake String");
    // One adaptor for each instantiation, Int32 and String, so both live side by side on the same
    // object.
    EXPECT_EQ(Native(object)->GetComponents<BehaviourAdapter::Adaptor>().size(), 2u);
    Frame();
    EXPECT_EQ(Journal(), "Update Int32 5|Update String five");
}

TEST_F(ComponentRedirectionTest, AGenericClassOfTheClassLibraryIsRefusedWithAClearException) {
    auto object = NewObject("Hero");
    // The script hands the exception back as text. Searching backwards from position 0 can match
    // only at the start, so the text must begin with the exception's type.
    const std::string refused = std::get<std::string>(Components("AddClassLibraryGeneric", {object}));
    EXPECT_EQ(refused.rfind("System.ArgumentException: ", 0), 0u) << refused;
    EXPECT_NE(
        refused.find("System.Collections.Generic.List<System.Int32> is not a class of the game's scripts"),
        std::string::npos)
        << refused;
    // The refusal must leave nothing behind: no adaptor without a script instance stays on the
    // object.
    EXPECT_TRUE(Native(object)->GetComponents<BehaviourAdapter::Adaptor>().empty());
}

// Script classes are matched exactly: the object holds only a derived instance, so asking for its
// base class gives null, which arrives here as monostate.
TEST_F(ComponentRedirectionTest, ABaseScriptTypeDoesNotFindADerivedInstance) {
    auto object = NewObject("Hero");
    Components("AddDerived", {object});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Components("GetRecorder", {object})));
}

TEST_F(ComponentRedirectionTest, NativeComponentsAreFoundOnceAndWrappedOnce) {
    auto object = NewObject("Label");
    // Before a text is added the lookup gives null and does not create one.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Components("GetText", {object})));
    auto text = Object(Components("AddText", {object}));
    EXPECT_EQ(text.Type().FullName(), "Rovane.Engine.Text");
    EXPECT_NE(Native(object)->GetComponent<engine::Text>(), nullptr);
    EXPECT_EQ(Object(Components("GetText", {object})), text);
    EXPECT_EQ(Object(Components("GetText", {object})), text);
    // A script behaviour is the behaviour its object has.
    auto behaviourObject = NewObject("Scripted");
    auto recorder = Object(Components("AddRecorder", {behaviourObject}));
    // Asking for the behaviour gives the script's own instance, not the native adaptor that stands
    // for it.
    EXPECT_EQ(Object(Components("GetBehaviour", {behaviourObject})), recorder);
}

TEST_F(ComponentRedirectionTest, ADestroyedSceneObjectRaisesANullReferenceError) {
    auto object = NewObject("Doomed");
    // Destroyed at once and not at the end of a frame, so the script still holds its wrapper while
    // the native object is already gone.
    engine::Object::DestroyImmediate(Native(object));
    for (const char* method : {"AddRecorder", "GetRecorder", "AddText", "GetText"}) {
        try {
            Components(method, {object});
            ADD_FAILURE() << method << " did not fail";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.NullReferenceException") << method;
        }
    }
    // An instance that is no scene object at all.
    MonoObject* notAnObject = Init::appdomain->Instantiate("Fixtures.Plain")->Get();
    // Called directly, the helper throws a ManagedError; the calls above went through a script and
    // surfaced as a ScriptException.
    EXPECT_THROW(Helper::AddComponent(notAnObject, TypeArguments({"Fixtures.Recorder"})),
                 script::ManagedError);
    EXPECT_THROW(Helper::GetComponent(nullptr, TypeArguments({"Fixtures.Recorder"})), script::ManagedError);
}

TEST_F(ComponentRedirectionTest, ACallWithoutExactlyOneTypeArgumentDoesNothing) {
    auto object = NewObject("Empty");
    // Covers no type argument, two of them and no array at all. With two, the first is not taken
    // as a fallback.
    for (MonoArray* arguments : {TypeArguments({}), TypeArguments({"Fixtures.Recorder", "Fixtures.Updater"}),
                                 static_cast<MonoArray*>(nullptr)}) {
        // The object itself is valid here, so the wrong number of types gives null, whereas a bad
        // instance throws.
        EXPECT_EQ(Helper::AddComponent(object.Get(), arguments), nullptr);
        EXPECT_EQ(Helper::GetComponent(object.Get(), arguments), nullptr);
    }
    EXPECT_EQ(Native(object)->Components().size(), 1u);  // its transform only
    // No script instance was started either, since an added Recorder would have written Awake.
    EXPECT_EQ(Journal(), "");
}

}  // namespace

}  // namespace rovane::script
