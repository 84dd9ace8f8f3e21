// Script messages that keep unknown fields through the serialiser.
#include "script/hotfix/extensible_message_adapter.h"

#include <gtest/gtest.h>

#include "script/serialization/proto_serializer.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script {

namespace {

using script::test::ScriptSceneTest;

class ExtensibleMessageTest : public ScriptSceneTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because it fills the hooks of the serialiser that the type
        // is registered with.
        ScriptSceneTest::SetUp();
        auto type = std::make_shared<script::ProtoType>();
        type->fullName = "Fixtures.KeptMessage";
        // This hook takes the serialiser from a message instance to the store for its unknown
        // fields. The type is registered without any fields, so everything read from the wire has
        // to go there.
        type->extensible = &ExtensibleMessageAdapter::ExtensibleOf;
        serializer.RegisterType(type);
    }

    // The process-wide serialiser, whose hooks the set-up filled.
    script::ProtoSerializer& serializer = script::ProtoSerializer::Default();
};

TEST_F(ExtensibleMessageTest, UnknownFieldsOfAScriptMessageSurviveARoundTrip) {
    // Field 3: varint 150; field 9: the bytes "kept". The type knows neither.
    const std::string bytes("\x18\x96\x01\x4a\x04kept", 9);

    script::ProtoHandle message = serializer.Deserialize("Fixtures.KeptMessage", bytes);
    auto* instance = static_cast<script::ScriptObject*>(message.Object());
    ASSERT_NE(instance, nullptr);
    auto kept = script::ScriptMethod::Find(instance->Type(), "KeptLength", 0)->Invoke(*instance);
    // Tags and lengths are kept along with the values: three bytes for field 3 and six for field 9
    // make nine.
    EXPECT_EQ(std::get<int32_t>(kept), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(serializer.Serialize(message), bytes);
}

TEST_F(ExtensibleMessageTest, AMessageWithoutAStoreGivesNone) {
    script::ScriptObject fresh = *Init::appdomain->Instantiate("Fixtures.KeptMessage");
    ExtensibleMessageAdapter::Adaptor adaptor(fresh, Init::appdomain);
    // Passing false only looks for a store, while true asks for one to be made. The order matters,
    // since a store made first could be found by the lookup.
    EXPECT_EQ(adaptor.GetExtensionObject(false), nullptr);
    EXPECT_NE(adaptor.GetExtensionObject(true), nullptr);
    ExtensibleMessageAdapter::Adaptor plain(*Init::appdomain->Instantiate("Fixtures.Plain"), Init::appdomain);
    // A type that is not such a message gives null even when a store is asked for.
    EXPECT_EQ(plain.GetExtensionObject(true), nullptr);
}

}  // namespace

}  // namespace rovane::script
