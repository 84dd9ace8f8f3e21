// `rovane run --input FILE` with a game that logs its input and counts its
// starts in PlayerPrefs: the timeline's events reach the game at their times,
// frame by frame, and the saves survive the update that comes before the
// game (with recovery on) and a second start; a bad timeline line stops the
// run with the file and line named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "engine/platform/preferences.h"
#include "tests/app/run_command_fixture.h"

namespace rovane::app {

namespace {

using namespace run_command;

class RunInputTest : public RunCommandTest {
  protected:
    void Adjust(rovane::test_support::PublishOptions& options) override {
        options.assemblyV2 =
            Encrypted(std::string(ROVANE_BINARY_DIR) + "/managed/HotUpdateScriptsPlayer.dll", key);
    }
    std::vector<std::string> PlayArguments(const std::string& timeline) {
        std::vector<std::string> arguments = Arguments(BaseUrl());
        arguments.pop_back();  // --play 0: 2 seconds instead
        arguments.insert(arguments.end(), {"2", "--input", timeline, "--recovery"});
        return arguments;
    }
    std::string Saves() const {
        return base::Format("{0}/device/{1}", folder.Path(),
                            std::string(engine::Preferences::SAVES_FILE_NAME));
    }
};

// The game's lines ("[Rovane] player: ...") in the order they came.
std::vector<std::string> PlayerLines(const std::string& out) {
    std::vector<std::string> lines;
    const std::string prefix = "[Rovane] player: ";
    for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
        const size_t end = out.find('\n', at);
        lines.push_back(out.substr(at + prefix.size(), end - at - prefix.size()));
    }
    return lines;
}

TEST_F(RunInputTest, TheTimelinePlaysTheGameAndItsSavesOutliveAnUpdateAndARestart) {
    // What an earlier edition of the game saved on this device.
    base::CreateDirectories(folder.Path() + "/device");
    {
        engine::Preferences earlier(Saves());
        earlier.SetInt("runs", 4);
        earlier.SetFloat("best", 0.1f);
        ASSERT_TRUE(earlier.Save());
    }
    const std::string timeline = folder.Path() + "/moves.jsonl";
    base::WriteFileAtomic(timeline,
                          "{\"t\":0.1,\"key\":\"LeftArrow\",\"down\":true}\n"
                          "{\"t\":0.3,\"key\":\"LeftArrow\",\"down\":false}\n"
                          "{\"t\":0.4,\"key\":\"Space\",\"down\":true}\n"
                          "{\"t\":0.4,\"key\":\"Space\",\"down\":false}\n"
                          "{\"t\":0.5,\"key\":\"q\",\"down\":true}\n"
                          "{\"t\":0.6,\"mouse\":[640,360],\"button\":0,\"down\":true}\n"
                          "{\"t\":0.7,\"mouse\":[650,350],\"button\":0,\"down\":false}\n");
    // "q" is no key name: the run stops before the launcher starts.
    CommandResult refused = RunRovane(PlayArguments(timeline));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              base::Format("rovane: run: {0}, line 5: unknown key \"q\" (did you mean Q?)\n", timeline));
    EXPECT_FALSE(base::FileExists(folder.Path() + "/device/DLC/ver"));

    std::string text = base::ReadFile(timeline).value_or("");
    text.replace(text.find("\"q\""), 3, "\"Q\"");
    base::WriteFileAtomic(timeline, text);
    CommandResult first = RunRovane(PlayArguments(timeline));
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    EXPECT_EQ(launcher::Versions::LoadVersion(folder.Path() + "/device/DLC/ver"), 2) << "updated first";
    const std::vector<std::string> expected = {
        "start 5, best 0.1, data folder present",
        "LeftArrow down",
        "Horizontal -1",
        "LeftArrow up",
        "Horizontal 0",
        "Space down",
        "Space up",
        "Q down",
        "button 0 down at 640,360",
        "button 0 up at 650,350",
    };
    EXPECT_EQ(PlayerLines(first.out), expected) << first.out;

    CommandResult second = RunRovane(Arguments(BaseUrl()));
    ASSERT_EQ(second.exitCode, 0) << second.err << second.out;
    ASSERT_FALSE(PlayerLines(second.out).empty()) << second.out;
    EXPECT_EQ(PlayerLines(second.out)[0], "start 6, best 0.3, data folder present");
    engine::Preferences saved(Saves());
    EXPECT_EQ(saved.GetInt("runs"), 6);
    EXPECT_EQ(saved.GetString("last"), "start 6") << "written at the normal exit";
    EXPECT_EQ(saved.GetFloat("best"), 0.1f * 3.0f * 3.0f);
}

}  // namespace

}  // namespace rovane::app
