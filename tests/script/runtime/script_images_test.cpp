// Assembly images given to a domain: a loaded assembly keeps its image, an
// image that cannot be loaded as an assembly leaves nothing behind. Images are
// counted through the runtime's profiler events.
#include <gtest/gtest.h>
#include <mono/metadata/image.h>
#include <mono/metadata/profiler.h>

#include <atomic>
#include <string>

#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

// Mono's profiler interface leaves its state type to the embedder, by this name.
struct _MonoProfiler {
    std::atomic<int> live{0};
};

namespace rovane::script {

namespace {

_MonoProfiler& ImageCounter() {
    static _MonoProfiler* counter = [] {
        auto* made = new _MonoProfiler();  // profilers live as long as the runtime
        MonoProfilerHandle handle = mono_profiler_create(made);
        mono_profiler_set_image_loaded_callback(handle, [](MonoProfiler* self, MonoImage*) { ++self->live; });
        mono_profiler_set_image_unloaded_callback(handle,
                                                  [](MonoProfiler* self, MonoImage*) { --self->live; });
        return made;
    }();
    return *counter;
}

TEST(ScriptImagesTest, AnImageThatIsNoAssemblyIsNotKept) {
    auto domain = rovane::test_support::FixtureDomain("Images");
    std::string module = rovane::test_support::ReadManaged("RuntimeFixtures.netmodule");
    ASSERT_FALSE(module.empty());
    _MonoProfiler& images = ImageCounter();
    int before = images.live;
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_THROW(domain->LoadAssembly(module), script::ScriptException);
        EXPECT_EQ(images.live, before) << attempt;
    }
    EXPECT_EQ(domain->Assemblies().size(), 1u);  // the fixtures only
}

TEST(ScriptImagesTest, ALoadedAssemblyKeepsItsImage) {
    auto domain = rovane::test_support::FixtureDomain("Images");
    _MonoProfiler& images = ImageCounter();
    int before = images.live;
    auto loaded = domain->LoadAssembly(rovane::test_support::ReadManaged("HotUpdateScripts.dll"));
    EXPECT_EQ(images.live, before + 1);
    EXPECT_EQ(mono_image_loaded(mono_image_get_name(loaded.Image())), loaded.Image());
    EXPECT_TRUE(domain->Invoke("Fixtures.Counter", "Increment"));
    EXPECT_EQ(std::get<int32_t>(domain->FindType("Fixtures.Counter")->GetField({}, "count")), 1);
}

}  // namespace

namespace {

TEST(ScriptImagesTest, AnImageReadInPlaceIsKeptByItsDomainOnlyWhenLoaded) {
    rovane::test_support::StartScriptRuntime();
    auto domain = script::Domain::Create("InPlace");
    auto fixtures =
        std::make_shared<const std::string>(rovane::test_support::ReadManaged("ScriptFixtures.dll"));
    auto module =
        std::make_shared<const std::string>(rovane::test_support::ReadManaged("RuntimeFixtures.netmodule"));
    std::weak_ptr<const std::string> loaded = fixtures;
    std::weak_ptr<const std::string> refused = module;
    EXPECT_THROW(domain->LoadAssembly(module, *module), script::ScriptException);
    domain->LoadAssembly(fixtures, *fixtures);
    EXPECT_THROW(domain->LoadAssembly(std::shared_ptr<const void>(), *fixtures), std::invalid_argument);
    fixtures.reset();
    module.reset();
    EXPECT_TRUE(refused.expired());
    ASSERT_FALSE(loaded.expired());
    // The runtime reads the image where it lies.
    EXPECT_EQ(domain->Assemblies().size(), 1u);
    EXPECT_TRUE(domain->Invoke("Fixtures.Counter", "Increment"));
    EXPECT_EQ(
        std::get<std::string>(script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Greet", 1)
                                  ->Invoke({}, {std::string("Ada")})),
        "hello Ada");
}

}  // namespace

}  // namespace rovane::script
