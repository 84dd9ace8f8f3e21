// The six cross-binding adaptors of the set-up, and the sample class's adaptor.
#include "script/hotfix/register_cross_binding_adaptor_helper.h"

#include <gtest/gtest.h>

#include "script/hotfix/example_api_adapter.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

class CrossBindingAdaptorsTest : public ScriptSceneTest {};

TEST_F(CrossBindingAdaptorsTest, TheSetUpRegistersTheSixAdaptorsInOrder) {
    std::vector<std::string> names;
    // The adaptors are listed in the order of their registration, and comparing whole vectors
    // makes an extra, a missing or a moved one fail.
    for (const auto& adaptor : Init::appdomain->CrossBindingAdaptors())
        names.push_back(adaptor->AdaptorType());
    EXPECT_EQ(names,
              (std::vector<std::string>{"BehaviourAdapter.Adaptor", "IteratorAdapter.Adaptor",
                                        "IAsyncStateMachineClassInheritanceAdaptor.IAsyncStateMachineAdaptor",
                                        "ExceptionAdapter.Adaptor", "ExtensibleMessageAdapter.Adaptor",
                                        "ProjectAdapter.ExampleAPIAdapter.Adapter"}));
    // The iterator adaptor stands for each of its interfaces.
    for (const char* type : {"System.Collections.Generic.IEnumerator`1", "System.Collections.IEnumerator",
                             "System.IDisposable"}) {
        EXPECT_EQ(Init::appdomain->FindCrossBindingAdaptor(type)->AdaptorType(), "IteratorAdapter.Adaptor")
            << type;
    }
}

TEST_F(CrossBindingAdaptorsTest, TheSampleClassRunsTheScriptOverrideOrItsOwnMethod) {
    // The lookup goes by the name of the class being adapted, not by the adaptor's own name as
    // listed in the test above.
    auto adaptor = Init::appdomain->FindCrossBindingAdaptor("ProjectAdapter.ExampleAPI");
    ASSERT_NE(adaptor, nullptr);
    auto loud = *Init::appdomain->Instantiate("Fixtures.LoudExample");
    auto quiet = *Init::appdomain->Instantiate("Fixtures.QuietExample");
    // The adaptor creates a native object around the script instance. The cast gives null if that
    // object is not an ExampleAPI, hence the check of both pointers before they are used.
    auto overriding = std::dynamic_pointer_cast<script::ProjectAdapter::ExampleAPI>(
        adaptor->CreateCLRInstance(*Init::appdomain, loud));
    auto inheriting = std::dynamic_pointer_cast<script::ProjectAdapter::ExampleAPI>(
        adaptor->CreateCLRInstance(*Init::appdomain, quiet));
    ASSERT_TRUE(overriding && inheriting);
    // The method binding is static and shared by all instances, so it is asked per instance: false
    // where the script class overrides the method, true where the native one has to run.
    EXPECT_FALSE(script::ProjectAdapter::ExampleAPIAdapter::mExampleMethod.ShouldInvokeBase(loud));
    EXPECT_TRUE(script::ProjectAdapter::ExampleAPIAdapter::mExampleMethod.ShouldInvokeBase(quiet));
    overriding->ExampleMethod();
    inheriting->ExampleMethod();
    // Both objects were called but only one entry appears: the script override wrote it, while the
    // inheriting object ran the native method, which leaves nothing in the journal.
    EXPECT_EQ(Journal(), "overridden");
}

}  // namespace

}  // namespace rovane::script
