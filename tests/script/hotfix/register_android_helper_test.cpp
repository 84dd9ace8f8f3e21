#include "script/hotfix/register_android_helper.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "script/hotfix/behaviour_adapter.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

class RegisterAndroidHelperTest : public script::test::ScriptSceneTest {
  protected:
    void SetUp() override {
        ScriptSceneTest::SetUp();
        RegisterAndroidHelper::RegisterType();
        auto* bridgeObject = engine::SceneObject::Create("AndroidBridge");
        bridge = bridgeObject->AddComponent<RegisterAndroidHelper>();
    }

    static std::string Message(const std::string& cls, const std::string& method) {
        return R"({"eventName": "login", "args": "{\"user\":7}", "className": ")" + cls +
               R"(", "methodName": ")" + method + R"("})";
    }

    RegisterAndroidHelper* bridge = nullptr;
};

TEST_F(RegisterAndroidHelperTest, AStaticMethodRunsOnceWithTheEventAndItsArguments) {
    bridge->CallEngineAction(Message("Fixtures.AndroidStatic", "OnAction"));
    EXPECT_EQ(Journal(), "static login {\"user\":7}");
}

// Instances of the class and of classes derived from it, in engine order;
// a native behaviour and an adaptor without an instance are never taken.
TEST_F(RegisterAndroidHelperTest, AnInstanceMethodRunsOnEveryCollectedInstance) {
    auto holder = NewObject("Handlers");
    Call("Fixtures.AndroidSetup", "AddHandlers", {holder});
    auto* other = engine::SceneObject::Create("Others");
    other->AddComponent<engine::Text>();
    other->AddComponent<BehaviourAdapter::Adaptor>();
    bridge->CallEngineAction(Message("Fixtures.AndroidHandler", "OnAction"));
    EXPECT_EQ(Journal(), "first login {\"user\":7}|child login {\"user\":7}");

    bridge->CallEngineAction(Message("Fixtures.AndroidHandlerChild", "OnAction"));
    EXPECT_EQ(Journal(), "child login {\"user\":7}");
}

TEST_F(RegisterAndroidHelperTest, UnknownClassesAndMethodsCallNothing) {
    auto holder = NewObject("Handlers");
    Call("Fixtures.AndroidSetup", "AddHandlers", {holder});
    const std::string messages[] = {Message("Fixtures.NoSuchClass", "OnAction"),
                                    Message("Fixtures.AndroidHandler", "NoSuchMethod"),
                                    Message("Fixtures.AndroidHandler", "OnCount")};
    for (const std::string& message : messages) {
        bridge->CallEngineAction(message);
        EXPECT_EQ(Journal(), "") << message;
    }
}

// The handler is the method of that name taking two texts, whatever other
// overloads the class declares before it.
TEST_F(RegisterAndroidHelperTest, TheTwoTextOverloadIsCalledWhereverItIsDeclared) {
    bridge->CallEngineAction(Message("Fixtures.AndroidOverloads", "OnAction"));
    EXPECT_EQ(Journal(), "texts login {\"user\":7}");
}

// A receiver that throws is logged; the receivers after it are still called.
TEST_F(RegisterAndroidHelperTest, AThrowingReceiverDoesNotStopTheOthers) {
    auto holder = NewObject("Throwers");
    Call("Fixtures.AndroidSetup", "AddThrowers", {holder});
    bridge->CallEngineAction(Message("Fixtures.AndroidThrower", "OnAction"));
    EXPECT_EQ(Journal(), "one login|three login");
    const auto exceptions = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("throwing failed"), std::string::npos) << exceptions[0];
}

// A text the message does not give (an absent key or an explicit null)
// reaches the handler as null; an empty text stays empty.
TEST_F(RegisterAndroidHelperTest, AbsentAndNullTextsReachTheHandlerAsNull) {
    struct Case {
        const char* values;
        const char* seen;
    };
    const Case cases[] = {
        {"", "null null"},
        {R"("eventName": null, "args": null,)", "null null"},
        {R"("eventName": "", "args": null,)", "\"\" null"},
        {R"("eventName": "go", "args": "",)", "\"go\" \"\""},
    };
    for (const Case& test : cases) {
        log.Clear();
        bridge->CallEngineAction(std::string("{") + test.values +
                                 R"("className": "Fixtures.AndroidNulls", "methodName": "OnAction"})");
        EXPECT_EQ(Journal(), test.seen) << test.values;
        EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty()) << test.values;
    }
}

// Through the engine's messages, as the Android side sends them: a text that
// is not a JSON object is logged by the engine and calls nothing.
TEST_F(RegisterAndroidHelperTest, MessagesArriveThroughTheEngineAndBadTextIsLogged) {
    engine.androidBridge().SendMessage("AndroidBridge", RegisterAndroidHelper::MESSAGE,
                                       Message("Fixtures.AndroidStatic", "OnAction"));
    Frame();
    EXPECT_EQ(Journal(), "static login {\"user\":7}");

    for (const char* text : {"not json", "[1, 2]", "\"text\""}) {
        log.Clear();
        engine.androidBridge().SendMessage("AndroidBridge", RegisterAndroidHelper::MESSAGE, text);
        Frame();
        EXPECT_EQ(Journal(), "") << text;
        EXPECT_FALSE(log.Lines(base::LogLevel::Exception).empty() && log.Lines(base::LogLevel::Error).empty())
            << text;
    }
}

}  // namespace

}  // namespace rovane::script
