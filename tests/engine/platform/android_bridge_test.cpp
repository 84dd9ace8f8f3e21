/*
 * Exercises both directions of the bridge. Calls from the engine into Java are logged as one
 * readable line each and kept in order for Calls(). Messages coming back name a scene object and a
 * message, may be sent from another thread, and wait until Frame() runs before the registered
 * handler sees them.
 */
#include "engine/platform/android_bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/log.h"
#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

class AndroidBridgeTest : public EngineTest {};

TEST_F(AndroidBridgeTest, StaticCallsAreLoggedAndRecorded) {
    base::CapturedLog log;
    engine->androidBridge().CallStatic("com.rovane.Player", "freeChatConversations", {});
    // The log line escapes the quotes and the newline and prints the missing argument as a bare
    // null, while Calls() keeps the raw text and an empty optional.
    engine->androidBridge().CallStatic("com.rovane.Bridge", "send", {"a \"b\"\n", std::nullopt});
    EXPECT_EQ(
        log.Lines(base::LogLevel::Info),
        (std::vector<std::string>{"AndroidJavaClass com.rovane.Player.freeChatConversations()",
                                  "AndroidJavaClass com.rovane.Bridge.send(\"a \\\"b\\\"\\n\", null)"}));
    auto calls = engine->androidBridge().Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].methodName, "send");
    EXPECT_EQ(calls[1].args[0], std::optional<std::string>("a \"b\"\n"));
    EXPECT_FALSE(calls[1].args[1].has_value());
}

TEST_F(AndroidBridgeTest, MessagesFromAnyThreadArriveOnTheMainThreadAtTheNextFrame) {
    auto* receiver = engine::SceneObject::Create("AndroidBridge")->AddComponent<Recorder>();
    std::vector<std::string> received;
    const auto mainThread = std::this_thread::get_id();
    bool onMain = false;
    receiver->RegisterMessage("CallEngineAction", [&](const std::string& text) {
        onMain = std::this_thread::get_id() == mainThread;
        received.push_back(text);
    });
    std::thread android(
        [&] { engine->androidBridge().SendMessage("AndroidBridge", "CallEngineAction", "{}"); });
    // Joining first means the message has certainly been sent, so the empty list below shows that
    // delivery waits for the frame, not that the thread was slow.
    android.join();
    EXPECT_TRUE(received.empty());
    Frame();
    EXPECT_EQ(received, (std::vector<std::string>{"{}"}));
    EXPECT_TRUE(onMain);

    base::CapturedLog log;
    // An unknown object and an unknown message name each cost one warning at delivery, and neither
    // reaches the handler, so the count stays at one.
    engine->androidBridge().SendMessage("Missing", "CallEngineAction", "{}");
    engine->androidBridge().SendMessage("AndroidBridge", "Unknown", "{}");
    Frame();
    EXPECT_EQ(log.Lines(base::LogLevel::Warning).size(), 2u);
    EXPECT_EQ(received.size(), 1u);
}

}  // namespace
}  // namespace rovane::engine::test
