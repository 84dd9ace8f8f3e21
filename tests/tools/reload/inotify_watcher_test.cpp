// The live reload's file watcher on inotify: files written, moved into place
// or removed below the watched folders are reported once each, also in
// folders made after the watcher; nothing else is.
#include "tools/reload/inotify_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"

namespace rovane::tools {

namespace {

namespace fs = std::filesystem;

class InotifyWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(Path("Scripts/Framework")); }
    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }
    static void WriteInPlace(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
    }

    base::TemporaryFolder folder{"rovane-watcher"};
};

TEST_F(InotifyWatcherTest, ReportsEachChangedFileOnce) {
    tools::InotifyWatcher watcher({Path("Scripts")});
    EXPECT_TRUE(watcher.TakeChanges().empty());

    WriteInPlace(Path("Scripts/Game.cs"), "a");
    WriteInPlace(Path("Scripts/Game.cs"), "b");
    // Written aside and renamed into place, as editors save.
    WriteInPlace(Path("Scripts/Framework/Base.cs.new"), "c");
    fs::rename(Path("Scripts/Framework/Base.cs.new"), Path("Scripts/Framework/Base.cs"));
    EXPECT_EQ(watcher.TakeChanges(),
              (std::vector<std::string>{Path("Scripts/Game.cs"), Path("Scripts/Framework/Base.cs.new"),
                                        Path("Scripts/Framework/Base.cs")}));
    EXPECT_TRUE(watcher.TakeChanges().empty());

    fs::remove(Path("Scripts/Game.cs"));
    EXPECT_EQ(watcher.TakeChanges(), std::vector<std::string>{Path("Scripts/Game.cs")});
}

TEST_F(InotifyWatcherTest, WatchesFoldersMadeLater) {
    tools::InotifyWatcher watcher({Path("Scripts")});
    fs::create_directories(Path("Scripts/Enemies"));
    watcher.TakeChanges();  // the new folder is watched from here
    WriteInPlace(Path("Scripts/Enemies/Bat.cs"), "bat");
    EXPECT_EQ(watcher.TakeChanges(), std::vector<std::string>{Path("Scripts/Enemies/Bat.cs")});
}

TEST_F(InotifyWatcherTest, IgnoresWhatLiesOutsideAndMissingFolders) {
    tools::InotifyWatcher watcher({Path("Scripts"), Path("Missing")});
    WriteInPlace(Path("Outside.cs"), "x");
    EXPECT_TRUE(watcher.TakeChanges().empty());
}

}  // namespace

}  // namespace rovane::tools
