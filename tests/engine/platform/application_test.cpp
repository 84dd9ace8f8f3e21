/*
 * Covers what the application object tells the game about its surroundings. Focus changes go out
 * to recorders that write into a shared journal, and reachability is asked of a replaceable probe.
 * Platform names are parsed back to their values, and the default data folder is worked out from
 * environment variables, which the last test changes and puts back.
 */
#include "engine/platform/application.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/scene_object.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

class ApplicationTest : public EngineTest {};

TEST_F(ApplicationTest, FocusChangesReachEnabledBehavioursOfActiveObjectsOnce) {
    AddRecorder(*engine::SceneObject::Create("A"), journal, "a");
    auto* disabled = AddRecorder(*engine::SceneObject::Create("B"), journal, "b");
    disabled->SetEnabled(false);
    // Drops anything journalled during setup, so that only the focus calls are compared.
    journal.clear();
    auto& application = engine->application();
    application.SetFocus(false);
    // Repeating the current state sends nothing: three calls give two entries.
    application.SetFocus(false);
    application.SetFocus(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.Focus(false)", "a.Focus(true)"}));
}

TEST_F(ApplicationTest, SettingsHaveDefaultsAndReachabilityComesFromTheProbe) {
    auto& application = engine->application();
    EXPECT_EQ(application.persistentDataPath, folder.Path());
    EXPECT_EQ(application.platform, engine::RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(application.version, "1.0.0");
    EXPECT_TRUE(application.isPlaying());
    auto probe = std::make_shared<engine::FixedReachabilityProbe>(engine::InternetReachability::NotReachable);
    application.SetReachabilityProbe(probe);
    EXPECT_EQ(application.internetReachability(), engine::InternetReachability::NotReachable);
    // The probe is shared and asked on each read, so a change made after it was installed shows at
    // once.
    probe->value = engine::InternetReachability::ReachableViaCarrierDataNetwork;
    EXPECT_EQ(application.internetReachability(),
              engine::InternetReachability::ReachableViaCarrierDataNetwork);
}

TEST_F(ApplicationTest, PlatformNamesRoundTrip) {
    // The loop runs from 0 up to WebGLPlayer, so a platform added after that one needs a new upper
    // bound here.
    for (int i = 0; i <= static_cast<int>(engine::RuntimePlatform::WebGLPlayer); ++i) {
        const auto platform = static_cast<engine::RuntimePlatform>(i);
        EXPECT_EQ(engine::ParsePlatform(engine::PlatformName(platform)), platform);
    }
    EXPECT_EQ(engine::ParsePlatform("android"), engine::RuntimePlatform::Android);
    EXPECT_EQ(engine::ParsePlatform("Amiga"), std::nullopt);
}

TEST_F(ApplicationTest, TheDefaultDataFolderFollowsTheEnvironment) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied because a later setenv may invalidate the text that getenv returned.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(engine::Application::DefaultPersistentDataPath(), "/data/home/rovane");
    // A relative path is not accepted, so the folder falls back to the one under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        EXPECT_EQ(engine::Application::DefaultPersistentDataPath(),
                  std::string(home) + "/.local/share/rovane");
    }
    // The environment belongs to the process, so later tests would see the change. A variable that
    // was unset is removed again, not left empty.
    if (saved) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace rovane::engine::test
