// `rovane run --project DIR --watch` as a developer uses it, in both script
// modes: a new project whose behaviour counts frames into a field and prints
// "v1", built and served, runs; its source is saved printing "v2", and the
// running game prints "v2" with the count carried on, on the same scene
// object, without a second Awake; a save with a compile error shows the error
// with its file and line and leaves "v2" running; a saved text asset is read
// anew at its next load. Timings here are limits against hanging, not speed
// checks (bench/live_reload_bench measures those).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/files.h"
#include "tests/app/project_run_fixture.h"

namespace rovane::app {

namespace {

using rovane::test_support::BackgroundRovane;

std::string CounterSource(const std::string& edition, const std::string& extra = "") {
    return "using Rovane.Core;\n"
           "using Rovane.Engine;\n"
           "namespace HotUpdateScripts\n"
           "{\n"
           "    public class Counter : Behaviour\n"
           "    {\n"
           "        public int count;\n"
           "        void Awake() { Log.Print(\"Counter: Awake\"); }\n"
           "        void OnReload() { Log.Print(\"Counter: reloaded, \" + "
           "Assets.LoadText(\"Greeting.txt\").Trim()); }\n"
           "        void Update()\n"
           "        {\n"
           "            count++" +
           extra +
           ";\n"
           "            if (count % 5 == 0) Log.Print(\"" +
           edition +
           " count \" + count + \" on \" + sceneObject.handle);\n"
           "        }\n"
           "    }\n"
           "}\n";
}

struct Count {
    std::string edition;
    int count;
    std::string object;
};

std::vector<Count> Counts(const std::string& output) {
    std::vector<Count> counts;
    static const std::regex LINE(R"(\[Rovane\] (v\d) count (\d+) on (\d+))");
    for (std::sregex_iterator it(output.begin(), output.end(), LINE), end; it != end; ++it) {
        counts.push_back({(*it)[1].str(), std::stoi((*it)[2].str()), (*it)[3].str()});
    }
    return counts;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class LiveReloadTest : public app::project_run::ProjectRunTest {
  protected:
    void SetUp() override {
        ProjectRunTest::SetUp();
        Publish(CounterSource("v1"));
    }
};

TEST_P(LiveReloadTest, ASavedScriptRunsAtOnceWithTheGameStateKept) {
    const std::vector<std::string> run = RunCommand({"--watch"});
    const std::vector<std::string> published = {"server/DLC/ver", "server/DLC/res", "game/hotfix.key",
                                                "game/Build/HotUpdateScripts.dll"};
    std::vector<std::string> before;
    for (const std::string& file : published)
        before.push_back(base::ReadFile(Path(file)).value_or("missing"));
    BackgroundRovane game(run, settings);
    WaitAfter(game, 0, "v1 count 10 ");

    // A text asset first: its next load (the new code's OnReload) reads it.
    Write("game/Assets/HotUpdateResources/TextAsset/Greeting.txt", "Hello from the edited text.\n");
    WaitAfter(game, 0, "Greeting.txt changed");
    const size_t beforeV2 = game.Output().size();
    Write("game/Scripts/Counter.cs", CounterSource("v2"));
    const std::string afterV2 = WaitAfter(game, beforeV2, "[Rovane] v2 count");
    EXPECT_NE(afterV2.find("Counter: reloaded, Hello from the edited text."), std::string::npos) << afterV2;

    const std::vector<Count> counts = Counts(game.Output());
    ASSERT_FALSE(counts.empty());
    size_t firstV2 = 0;
    while (firstV2 < counts.size() && counts[firstV2].edition == "v1") ++firstV2;
    ASSERT_GT(firstV2, 0u);
    ASSERT_LT(firstV2, counts.size());
    // The count goes on from where the first edition left it, on the same object.
    EXPECT_EQ(counts[firstV2].count, counts[firstV2 - 1].count + 5);
    EXPECT_EQ(counts[firstV2].object, counts[0].object);
    EXPECT_EQ(Occurrences(game.Output(), "Counter: Awake"), 1u);

    // A compile error: shown with file and line, and the second edition goes on.
    const size_t beforeError = game.Output().size();
    Write("game/Scripts/Counter.cs", CounterSource("v3", " oops"));
    const std::string error = WaitAfter(game, beforeError, "error CS");
    EXPECT_TRUE(std::regex_search(error, std::regex(R"(game/Scripts/Counter\.cs:12:\d+: error CS\d+)")))
        << error;
    EXPECT_NE(error.find("the game keeps running the last good code"), std::string::npos) << error;
    const size_t afterError = game.Output().size();
    WaitAfter(game, afterError, "[Rovane] v2 count");
    EXPECT_EQ(game.Output().find("v3 count"), std::string::npos);

    game.Stop();
    EXPECT_EQ(server->Stop(), 0);
    // Nothing published changed: the server's files, the key, the build's assembly.
    for (size_t i = 0; i < published.size(); ++i) {
        EXPECT_EQ(base::ReadFile(Path(published[i])).value_or("missing"), before[i]) << published[i];
    }
}

INSTANTIATE_TEST_SUITE_P(BothScriptModes, LiveReloadTest, ::testing::Values("interpreter", "jit"));

}  // namespace

}  // namespace rovane::app
