/*
 * Checks the state a finished set-up leaves in the script domain: serialiser hooks, delegate
 * signatures and convertors, log call stacks and value-type binders. SetUp loads the game before
 * each test; the tests then either run static fixture methods through Call and read the returned
 * Value, or question Init::appdomain and the default serialiser directly. A load puts a new domain
 * in Init::appdomain, so the domain is read afresh where it is needed. The delegate counts are
 * exact, so a signature added to the set-up or its helpers changes the numbers expected here.
 */
#include "script/hotfix/script_runtime_setup.h"

#include <gtest/gtest.h>

#include "script/hotfix/register_method_delegate_helper.h"
#include "script/hotfix/register_value_type_binder_helper.h"
#include "script/hotfix/script_delegate_types.h"
#include "script/runtime/delegate_forwarding.h"
#include "script/runtime/script_method.h"
#include "script/serialization/proto_serializer.h"
#include "services/game_stats.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using T = ScriptDelegateTypes;

class ScriptRuntimeSetupTest : public script::test::HotfixTest {
  protected:
    // The sample game loaded and set up, with the test fixtures beside it.
    void SetUp() override {
        LoadGameWithFixtures();
        // Cleared after the load, so that log lines written while loading do not count: the
        // call-stack test expects exactly one Info and one Error line.
        log.Clear();
    }

    // The caller picks the result's type with std::get, which throws when the script method
    // returned another type, so a wrong return type fails the test.
    script::Value Call(const char* type, const char* method, script::ValueList arguments = {}) {
        return CallScript(type, method, std::move(arguments));
    }
};

TEST_F(ScriptRuntimeSetupTest, TheSerialiserHooksCreateAndIdentifyScriptObjects) {
    script::ProtoSerializer& serializer = script::ProtoSerializer::Default();
    auto create = serializer.GetCreateInstanceHook();
    auto realType = serializer.GetRealTypeHook();
    ASSERT_TRUE(create && realType);

    // The hook answers with an untyped handle. The handle is asserted before the cast because the
    // static_cast below checks nothing itself.
    script::ProtoHandle made = create("Rovane.Core.RBehaviour");
    ASSERT_TRUE(made);
    auto* instance = static_cast<script::ScriptObject*>(made.Object());
    EXPECT_EQ(instance->Type().FullName(), "Rovane.Core.RBehaviour");
    EXPECT_EQ(instance->Domain(), Init::appdomain->Native());

    // An unknown name gives an empty handle rather than an exception.
    EXPECT_FALSE(create("HotUpdateScripts.Missing"));
    EXPECT_FALSE(create("Rovane.Engine.SceneObject"));  // an API type, not a script type

    // The serialiser's own look-up by the script type's name decides.
    EXPECT_EQ(realType(made), nullptr);
    // The null result above holds only while no type of this name is registered, so that check has
    // to come before this registration.
    auto registered = std::make_shared<script::ProtoType>();
    registered->fullName = "Rovane.Core.RBehaviour";
    serializer.RegisterType(registered);
    ASSERT_NE(realType(made), nullptr);
    EXPECT_EQ(realType(made), serializer.FindType("Rovane.Core.RBehaviour"));
    EXPECT_EQ(realType(made)->fullName, "Rovane.Core.RBehaviour");

    // "Native.Record" is never registered: a handle that carries its own type gets that type back
    // without a look-up. The handle only borrows record, which therefore has to outlive it.
    auto nativeType = std::make_shared<script::ProtoType>();
    nativeType->fullName = "Native.Record";
    int record = 5;
    EXPECT_EQ(realType(script::ProtoHandle::Borrow(&record, nativeType)), nativeType);

    // The hooks follow Init::appdomain to the next load.
    auto first = Init::appdomain;
    // The hook fetched before this load is used again after it. An instance in the new domain
    // shows that the hook reads Init::appdomain on each call and does not hold the first one.
    init->Load();
    ASSERT_NE(Init::appdomain, first);
    script::ProtoHandle again = create("Rovane.Core.RBehaviour");
    EXPECT_EQ(static_cast<script::ScriptObject*>(again.Object())->Domain(), Init::appdomain->Native());
}

TEST_F(ScriptRuntimeSetupTest, RegistersItsSignaturesWithoutRepeatsAndEveryConvertor) {
    script::DelegateManager& delegates = Init::appdomain->Delegates();
    // The set-up's 19 method signatures less 2 repeats, after the method
    // delegate helper's 18 and the function delegate helper's one; its 5
    // function signatures after the helpers' 1 and 9.
    EXPECT_EQ(delegates.MethodDelegates().size(), 18u + 1u + 17u);
    // The sums come to 36 method and 15 function signatures; HelpersKeepOneInstance repeats the 36
    // as a literal, so both change together.
    EXPECT_EQ(delegates.FunctionDelegates().size(), 1u + 9u + 5u);
    EXPECT_TRUE(delegates.HasMethodDelegate({T::WEB_VIEW, T::BOOL, T::STRING}));
    EXPECT_TRUE(delegates.HasFunctionDelegate({T::INSTANCE, T::INSTANCE, T::INT}));
    // Checks presence only: a convertor beyond these 17 would not fail the test, unlike a further
    // signature above.
    for (const char* type :
         {T::STRING_JSON_CALLBACK, T::INT_JSON_CALLBACK, T::INT_STRING_ARRAY_CALLBACK, T::INT_OBJECT_CALLBACK,
          T::INSTANCE_COMPARISON, T::INSTANCE_LIST_INT_LISTS_CALLBACK, T::INT_INT_CALLBACK,
          T::INT_LIST_LIST_INT_CALLBACK, T::INT_LIST_LIST_CALLBACK, T::INSTANCE_LIST_CALLBACK,
          T::INT_COMPARISON, T::INT_LIST_PREDICATE, T::INSTANCE_LIST_PREDICATE, T::EVENT_DATA_CALLBACK,
          T::INT_LIST_COMPARISON, T::PAGE_FINISHED, T::MESSAGE_RECEIVED}) {
        EXPECT_TRUE(delegates.HasDelegateConvertor(type)) << type;
    }
}

TEST_F(ScriptRuntimeSetupTest, AConvertorForANonDelegateTypeIsRefused) {
    script::DelegateManager& delegates = Init::appdomain->Delegates();
    // The C++ delegate type is one the set-up does convert; only the script type name is not a
    // delegate's, so the refusal rests on the name.
    EXPECT_THROW(
        delegates.RegisterDelegateConvertor<T::MessageReceived>(
            T::WEB_VIEW_MESSAGE, script::Forwarding<void, script::ScriptObject, script::ScriptObject>()),
        std::invalid_argument);
    EXPECT_FALSE(delegates.HasDelegateConvertor(T::WEB_VIEW_MESSAGE));
}

TEST_F(ScriptRuntimeSetupTest, ThePageFinishedConversionTurnsTheStatusIntoSuccess) {
    script::ScriptDelegate recorder(
        std::get<script::ScriptObject>(Call("Fixtures.Pages", "MakePageRecorder")));
    // The result is an ordinary C++ callable around the script recorder. It takes the status as a
    // number, while the recorder sees a bool.
    auto pageFinished =
        Init::appdomain->Delegates().ConvertToDelegate<T::PageFinished>(T::PAGE_FINISHED, recorder);
    script::ScriptObject webView = *Init::appdomain->Instantiate("Rovane.Web.WebView");
    // Statuses above zero count as success: 200 and 1 give True, 0 and -1 give False. The last
    // word of each record tells whether a web view arrived, hence False for the empty
    // ScriptObject.
    pageFinished(webView, 200, "https://a/");
    pageFinished(webView, 0, "https://b/");
    pageFinished(webView, -1, "https://c/");
    pageFinished(script::ScriptObject(), 1, "https://d/");
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.Pages", "Finished")),
              "True https://a/ True|False https://b/ True|False https://c/ True|True https://d/ False");
}

TEST_F(ScriptRuntimeSetupTest, ScriptLogCallsGetTheScriptCallStack) {
    Call("Fixtures.Calls", "Print", {int32_t{42}});
    Call("Fixtures.Framework", "PrintError", {std::string("it broke")});
    auto info = log.Lines(base::LogLevel::Info);
    auto errors = log.Lines(base::LogLevel::Error);
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 tests for a prefix, so stack frames below the first are not compared.
    EXPECT_EQ(info[0].rfind("42\nat Fixtures.Calls:Print (object)", 0), 0u) << info[0];
    EXPECT_EQ(errors[0].rfind("[Rovane Error] it broke\nat Fixtures.Framework:PrintError (string)", 0), 0u)
        << errors[0];
}

TEST_F(ScriptRuntimeSetupTest, ScriptsReadAndWriteTheFrameRateFigure) {
    // The figure is static and outlives the test, so it is put back to 0 at the end. ReplaceFps
    // returns the old 51 and stores 12.5, which covers both directions in one call.
    services::GameStats::fps = 51;
    EXPECT_EQ(std::get<float>(Call("Fixtures.Framework", "ReplaceFps", {12.5f})), 51.0f);
    EXPECT_EQ(services::GameStats::fps, 12.5f);
    services::GameStats::fps = 0;
}

TEST_F(ScriptRuntimeSetupTest, ScriptJsonCallsReachTheMapper) {
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.Pages", "JsonOf", {int32_t{42}})), "42");
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.Pages", "JsonOf", {std::string("x")})), "\"x\"");
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.Pages", "JsonOf", {script::Value()})), "null");
}

TEST_F(ScriptRuntimeSetupTest, HelpersKeepOneInstance) {
    // Kept as a plain address, to compare identity after the second registration on the same
    // domain.
    auto* before = script::RegisterMethodDelegateHelper::Instance.get();
    ASSERT_NE(before, nullptr);
    script::RegisterMethodDelegateHelper::HelperRegister(*Init::appdomain);
    EXPECT_EQ(script::RegisterMethodDelegateHelper::Instance.get(), before);
    EXPECT_EQ(Init::appdomain->Delegates().MethodDelegates().size(), 36u);  // the repeat added nothing
}

TEST_F(ScriptRuntimeSetupTest, TheValueTypeBindersServeTheirCalls) {
    for (const char* type : {Vector3Binder::TYPE, QuaternionBinder::TYPE, Vector2Binder::TYPE}) {
        EXPECT_NE(Init::appdomain->FindValueTypeBinder(type), nullptr) << type;
    }
    // (1, 2) · (3, 4) through the Vector2 binder's own call, not the
    // generated binding's default (which refuses binder calls).
    EXPECT_EQ(std::get<std::string>(Call("Fixtures.ValueTypeCalls", "Native",
                                         {std::string("Vector2.Vector2_Dot"), std::string(), std::string(),
                                          1.0f, 2.0f, 0.0f, 0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 0.0f})),
              "41300000");  // 11.0f
    // The nine floats are four for the first operand, four for the second and a scalar. The
    // quaternion (0, 0, 0, 1) fills the first four, the vector the next three; the expected words
    // are the bit patterns of 1, 2 and 3.
    EXPECT_EQ(
        std::get<std::string>(Call("Fixtures.ValueTypeCalls", "Native",
                                   {std::string("Quaternion.Quaternion_Multiply2"), std::string(),
                                    std::string(), 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f})),
        "3f800000 40000000 40400000");  // the identity leaves (1, 2, 3) as it is
}

}  // namespace

}  // namespace rovane::script
