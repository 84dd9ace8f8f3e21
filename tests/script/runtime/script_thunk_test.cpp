/*
 * Checks typed thunks: a script method is looked up in a fresh fixture domain, wrapped in a C++
 * function signature and then called like a function. The signature is compared with the method
 * when the thunk is constructed, so a mismatch shows up before any call. Strings and objects cross
 * as raw Mono pointers, which the tests convert with the detail helpers.
 */
#include "script/runtime/script_thunk.h"

#include <gtest/gtest.h>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_exception.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class ScriptThunkTest : public ::testing::Test {
  protected:
    void SetUp() override { domain = rovane::test_support::FixtureDomain(); }

    // The lookup results are dereferenced unchecked, so the type, name and parameter count must
    // exist in the fixtures.
    script::ScriptMethod Method(const char* type, const char* name, int count) {
        return *script::ScriptMethod::Find(*domain->FindType(type), name, count);
    }

    std::shared_ptr<script::Domain> domain;
};

TEST_F(ScriptThunkTest, CallsStaticAndInstanceMethods) {
    script::ScriptThunk<int32_t(int32_t, int32_t)> add(Method("Fixtures.Calls", "Add", 2));
    EXPECT_EQ(add(20, 22), 42);
    EXPECT_EQ(add(-1, 1), 0);

    // Managed strings are passed as MonoString pointers, so the argument is created in the test's
    // domain and the result converted to UTF-8 before comparing.
    script::ScriptThunk<MonoString*(MonoString*)> greet(Method("Fixtures.Calls", "Greet", 1));
    EXPECT_EQ(script::detail::ToUtf8(greet(script::detail::NewString(domain->Native(), "Ada"))), "hello Ada");

    // Virtual dispatch happens inside the thunk's call of the base method.
    script::ScriptThunk<MonoString*(MonoObject*)> speak(Method("Fixtures.Animal", "Speak", 0));
    // The thunk is built from Fixtures.Animal but receives a Dog as its first argument, the target
    // of an instance method.
    auto dog = domain->Instantiate("Fixtures.Dog");
    EXPECT_EQ(script::detail::ToUtf8(speak(dog->Get())), "woof animal");
}

TEST_F(ScriptThunkTest, ScriptFailuresComeBackAsScriptExceptions) {
    script::ScriptThunk<void()> fail(Method("Fixtures.Calls", "Throw", 0));
    try {
        fail();
        // Reached only if the call returns normally, which would otherwise let the test pass
        // without checking anything.
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.Message(), "scripted failure");
    }
}

TEST_F(ScriptThunkTest, RefusesSignaturesThatDoNotMatch) {
    script::ScriptMethod add = Method("Fixtures.Calls", "Add", 2);
    script::ScriptMethod speak = Method("Fixtures.Animal", "Speak", 0);
    // Add takes two int32 values and returns one, so these four differ in turn by parameter count,
    // result type, a float parameter and an object parameter.
    EXPECT_THROW(script::ScriptThunk<int32_t(int32_t)>{add}, std::invalid_argument);
    EXPECT_THROW((script::ScriptThunk<int64_t(int32_t, int32_t)>{add}), std::invalid_argument);
    EXPECT_THROW((script::ScriptThunk<int32_t(float, int32_t)>{add}), std::invalid_argument);
    EXPECT_THROW((script::ScriptThunk<int32_t(MonoObject*, int32_t)>{add}), std::invalid_argument);
    EXPECT_THROW(script::ScriptThunk<MonoString*()>{speak}, std::invalid_argument);  // the target is missing
    EXPECT_THROW(script::ScriptThunk<MonoObject*(MonoObject*)>{speak},
                 std::invalid_argument);  // a string result
}

}  // namespace

}  // namespace rovane::script
