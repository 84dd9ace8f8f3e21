/*
 * Checks three pure lookups of the launcher without a server or a download: the folder name of a
 * platform, the URL of the shipped files and the text of a step. The first and the last depend on
 * their argument alone. The URL takes no argument, so its test builds an engine and changes that
 * engine's application settings before each call.
 */
#include "launcher/updater.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "launcher/step.h"

namespace rovane::launcher {

namespace {

using engine::RuntimePlatform;
using launcher::Step;
using launcher::Updater;

TEST(UpdaterTest, PlatformFolderNamesFollowTheTable) {
    struct Case {
        RuntimePlatform platform;
        const char* folder;
    };
    // Editor and player of one system share a folder, while both Linux platforms expect empty text
    // rather than a name.
    const Case cases[] = {
        {RuntimePlatform::OSXEditor, "OSX"},         {RuntimePlatform::OSXPlayer, "OSX"},
        {RuntimePlatform::WindowsPlayer, "Windows"}, {RuntimePlatform::WindowsEditor, "Windows"},
        {RuntimePlatform::IPhonePlayer, "iOS"},      {RuntimePlatform::Android, "Android"},
        {RuntimePlatform::WebGLPlayer, "WebGL"},     {RuntimePlatform::LinuxPlayer, ""},
        {RuntimePlatform::LinuxEditor, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Updater::GetPlatformForBundles(c.platform), c.folder) << engine::PlatformName(c.platform);
    }
}

TEST(UpdaterTest, BasePathIsAFileUrlOfTheShippedFolderPerPlatform) {
    // Declared before the engine, so it is destroyed after it and the data path outlives its user.
    base::TemporaryFolder folder("rovane-updater");
    engine::EngineOptions options;
    options.clock = std::make_shared<engine::ManualClock>(1.0);
    options.persistentDataPath = folder.Path();
    engine::Engine engine(std::move(options));
    // A reference, so the loop's assignments reach the engine's own application, which GetBasePath
    // reads.
    auto& application = engine.application();
    struct Case {
        RuntimePlatform platform;
        const char* shipped;
        const char* expected;
    };
    const Case cases[] = {
        {RuntimePlatform::LinuxPlayer, "/opt/game/shipped", "file:///opt/game/shipped/"},
        {RuntimePlatform::OSXPlayer, "/Applications/Game/Data", "file:///Applications/Game/Data/"},
        {RuntimePlatform::WindowsPlayer, "C:/Game/Data", "file:///C:/Game/Data/"},
        {RuntimePlatform::WindowsEditor, "C:/Game/Data", "file:///C:/Game/Data/"},
        // On a device the folder is a URL into the package already.
        {RuntimePlatform::Android, "jar:file:///data/app/base.apk!/assets",
         "jar:file:///data/app/base.apk!/assets/"},
        // A plain folder chosen with the Android platform on a desktop.
        {RuntimePlatform::Android, "/srv/shipped", "file:///srv/shipped/"},
    };
    for (const Case& c : cases) {
        application.platform = c.platform;
        application.streamingAssetsPath = c.shipped;
        EXPECT_EQ(Updater::GetBasePath(), c.expected) << engine::PlatformName(c.platform) << " " << c.shipped;
    }
}

TEST(UpdaterTest, StepNamesAreTheMemberNames) {
    EXPECT_EQ(launcher::StepName(Step::Wait), "Wait");
    EXPECT_EQ(launcher::StepName(Step::Copy), "Copy");
    EXPECT_EQ(launcher::StepName(Step::Coping), "Coping");
    EXPECT_EQ(launcher::StepName(Step::Versions), "Versions");
    EXPECT_EQ(launcher::StepName(Step::Prepared), "Prepared");
    EXPECT_EQ(launcher::StepName(Step::Download), "Download");
    // A value without a name comes back as its decimal digits.
    EXPECT_EQ(launcher::StepName(static_cast<Step>(9)), "9");
    // Pins the number too: a reordering that moves Download off 5 fails here.
    EXPECT_EQ(static_cast<int>(Step::Download), 5);
}

}  // namespace

}  // namespace rovane::launcher
