// The run's Android messages wait for the game to start and for the scene's
// class binders to bind, and are then sent once, in order.
#include "launcher/startup_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/binding/class_bind.h"
#include "script/hotfix/init.h"
#include "script/hotfix/register_android_helper.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::launcher {

namespace {

// Notes the texts that reach its object's "CallEngineAction".
class Receiver : public engine::Behaviour {
  public:
    std::vector<std::string>* heard = nullptr;
    void Awake() override {
        RegisterMessage(script::RegisterAndroidHelper::MESSAGE,
                        [this](const std::string& text) { heard->push_back(text); });
    }
};

class StartupMessagesTest : public rovane::engine::test::EngineTest {
  protected:
    StartupMessagesTest() {
        script::Init::Inited = false;
        auto* object = engine::SceneObject::Create("Bridge");
        object->AddComponent<Receiver>()->heard = &heard;
    }
    ~StartupMessagesTest() override { script::Init::Inited = false; }

    // A frame 10 ms later (a binder's wait), then the run's check.
    bool Step(launcher::StartupMessages& messages, bool started) {
        Frame(0.01);
        const bool sent = messages.Poll(started);
        Frame(0.01);  // messages arrive at the start of the next frame
        return sent;
    }

    std::vector<std::string> heard;
};

TEST_F(StartupMessagesTest, AreSentOnceTheGameHasStartedAndTheBindersHaveBound) {
    struct Case {
        const char* name;
        bool binder;   // a binder waits in the scene
        bool started;  // the game's entry has returned
        bool inited;   // the runtime is ready (the binder may bind)
        bool sent;
    };
    const Case cases[] = {
        {"the game has not started", false, false, true, false},
        {"started, no binder", false, true, true, true},
        {"started, a binder still waiting for the runtime", true, true, false, false},
        {"started, the binder has bound", true, true, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        heard.clear();
        engine::SceneObject* holder = nullptr;
        if (test.binder) {
            holder = engine::SceneObject::Create("Holder");
            holder->AddComponent<script::ClassBind>();  // waits, testing Init::Inited every 10 ms
        }
        Frame(0.01);
        script::Init::Inited = test.inited;
        launcher::StartupMessages messages({{"Bridge", "first"}, {"Bridge", "second"}});
        EXPECT_EQ(Step(messages, test.started), test.sent);
        const std::vector<std::string> expected =
            test.sent ? std::vector<std::string>{"first", "second"} : std::vector<std::string>{};
        EXPECT_EQ(heard, expected);
        EXPECT_TRUE(Step(messages, true) || !test.inited);
        if (test.sent) {
            EXPECT_EQ(heard.size(), 2u);  // sent once only
        }
        script::Init::Inited = false;
        if (holder != nullptr) engine::SceneObject::Destroy(holder);
        Frame(0.01);
    }
}

}  // namespace

}  // namespace rovane::launcher
