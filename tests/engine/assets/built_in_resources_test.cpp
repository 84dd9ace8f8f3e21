/*
 * Checks the registry of built-in JSON documents: a name loads from its registration, as text or
 * as parsed JSON, until it is unregistered. The registry is reached through static calls, so the
 * test uses names of its own and removes the one it registered.
 */
#include "engine/assets/built_in_resources.h"

#include <gtest/gtest.h>

namespace rovane::engine {

namespace {

TEST(BuiltInResourcesTest, RegisteredDocumentsLoadByNameUntilUnregistered) {
    EXPECT_EQ(engine::BuiltInResources::Load("BuiltInResourcesTest.Box"), nullptr);
    engine::BuiltInResources::RegisterText("BuiltInResourcesTest.Box",
                                           R"({"objects":[{"id":1,"name":"Box"}]})");
    auto loaded = engine::BuiltInResources::Load("BuiltInResourcesTest.Box");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((*loaded)["objects"][0]["name"], "Box");
    EXPECT_TRUE(engine::BuiltInResources::Has("BuiltInResourcesTest.Box"));

    // Registering a name again replaces its document for later loads, while `loaded` still refers
    // to the earlier one.
    engine::BuiltInResources::Register("BuiltInResourcesTest.Box", {{"objects", nlohmann::json::array()}});
    EXPECT_TRUE((*engine::BuiltInResources::Load("BuiltInResourcesTest.Box"))["objects"].empty());
    EXPECT_EQ((*loaded)["objects"].size(), 1u) << "a loaded document does not change under its holder";

    // Text is parsed when it is registered, so bad JSON throws here and the name stays unknown.
    EXPECT_THROW(engine::BuiltInResources::RegisterText("BuiltInResourcesTest.Bad", "{"),
                 nlohmann::json::parse_error);
    EXPECT_FALSE(engine::BuiltInResources::Has("BuiltInResourcesTest.Bad"));
    engine::BuiltInResources::Unregister("BuiltInResourcesTest.Box");
    EXPECT_FALSE(engine::BuiltInResources::Has("BuiltInResourcesTest.Box"));
}

}  // namespace

}  // namespace rovane::engine
