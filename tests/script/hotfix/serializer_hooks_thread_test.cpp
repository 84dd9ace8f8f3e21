// The serialiser's hooks on threads the script runtime has never seen (a
// serialiser may run on any thread): they attach the thread for their work and
// leave it as they found it.
#include <gtest/gtest.h>

#include <thread>

#include "script/hotfix/script_runtime_setup.h"
#include "script/runtime/thread_attachment.h"
#include "script/serialization/proto_serializer.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

class SerializerHooksThreadTest : public script::test::HotfixTest {
  protected:
    void SetUp() override {
        PrepareDevelopmentMode();
        init->Load();
        ASSERT_TRUE(Init::Inited);
    }
};

TEST_F(SerializerHooksThreadTest, HooksWorkOnAThreadTheRuntimeDoesNotKnow) {
    script::ProtoSerializer& serializer = script::ProtoSerializer::Default();
    auto registered = std::make_shared<script::ProtoType>();
    registered->fullName = "Rovane.Core.RBehaviour";
    serializer.RegisterType(registered);
    script::ProtoTypePtr expected = serializer.FindType("Rovane.Core.RBehaviour");
    ASSERT_NE(expected, nullptr);

    bool attachedBefore = true;
    bool attachedAfter = true;
    bool made = false;
    bool missing = true;
    std::string typeName;
    script::ProtoTypePtr realType;
    MonoDomain* domainOfMade = nullptr;
    for (int round = 0; round < 3; ++round) {
        std::thread worker([&] {
            attachedBefore = script::ThreadAttachment::IsThreadAttached();
            script::ProtoHandle handle = serializer.CreateInstance("Rovane.Core.RBehaviour");
            made = static_cast<bool>(handle);
            if (made) {
                auto* instance = static_cast<script::ScriptObject*>(handle.Object());
                domainOfMade = instance->Domain();
                realType = serializer.RealTypeOf(handle);
            }
            missing =
                static_cast<bool>(ScriptRuntimeSetup::Serializer_CreateInstance("HotUpdateScripts.Missing"));
            handle = script::ProtoHandle();  // the instance is let go on this thread too
            attachedAfter = script::ThreadAttachment::IsThreadAttached();
        });
        worker.join();
        EXPECT_FALSE(attachedBefore);
        ASSERT_TRUE(made);
        EXPECT_EQ(domainOfMade, Init::appdomain->Native());
        EXPECT_EQ(realType, expected);
        EXPECT_FALSE(missing);
        EXPECT_FALSE(attachedAfter);
    }
}

}  // namespace

}  // namespace rovane::script
