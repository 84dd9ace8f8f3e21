// The README's guide "Your first game", run as written: every command in the
// same order, with relative paths and the default platform, in an empty
// working folder; the server on a free port (the only change: the guide's
// server and base URL use the default port 7888). It checks what the guide
// promises: version 1 plays on a fresh device, an input timeline steers the
// template's player sprite and the save keeps where it stopped, version 2
// lists the changed bundles only, and the second run downloads exactly those,
// shows the changed lines and starts the player where the save has it. The
// README's guide is checked to hold these commands and the template's code it
// shows, and its table of component types to match the field table.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/core/field_table.h"
#include "formats/version_file.h"
#include "launcher/versions.h"
#include "script/hotfix/dll_mgr.h"
#include "shell/app_setup.h"
#include "tests/support/command_runner.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using rovane::test_support::BackgroundRovane;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

std::string Readme() {
    return base::ReadFile(std::string(ROVANE_SOURCE_DIR) + "/README.md").value_or("");
}

// The README's section of that title, up to the next section of the same level.
std::string Section(const std::string& text, const std::string& title) {
    const size_t start = text.find("\n## " + title + "\n");
    if (start == std::string::npos) return "";
    const size_t end = text.find("\n## ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> Split(const std::string& command) {
    std::istringstream words(command);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    return parts;
}

// The files the server sent (GET answered with 200 or 206), by name.
std::multiset<std::string> Sent(const std::string& serverLog) {
    std::multiset<std::string> files;
    std::istringstream lines(serverLog);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string method, path;
        int status = 0;
        fields >> method >> path >> status;
        if (method == "GET" && (status == 200 || status == 206))
            files.insert(path.substr(path.rfind('/') + 1));
    }
    return files;
}

// A number as the game prints it (invariant culture); NaN when it is none.
double Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : std::nan("");
}

// The lines of the guide's first code block of `language`, trimmed, without empty ones.
std::vector<std::string> CodeLines(const std::string& guide, const std::string& language) {
    const std::string fence = "```" + language + "\n";
    const size_t start = guide.find(fence);
    if (start == std::string::npos) return {};
    const size_t end = guide.find("```", start + fence.size());
    std::istringstream block(guide.substr(start + fence.size(), end - start - fence.size()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(block, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos) lines.push_back(line.substr(first));
    }
    return lines;
}

std::vector<std::string> VersionNames(const std::string& versionFile) {
    std::vector<std::string> names;
    for (const auto& record : formats::VersionFile::ReadFile(versionFile).files) names.push_back(record.name);
    return names;
}

class FirstGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary()))
            << "build the rovane target first";
        settings.folder = folder.Path();
        // The guide's key comes from the project, never from the environment.
        settings.environment = {{script::DLLMgr::KEY_VARIABLE, std::nullopt}};
    }

    // Runs a guide command ("rovane ..."), with `extra` arguments after it.
    CommandResult Guide(const std::string& command, const std::vector<std::string>& extra = {}) {
        EXPECT_NE(guide.find("\n" + command + "\n"), std::string::npos)
            << "the README's guide has: " << command;
        std::vector<std::string> arguments = Split(command);
        arguments.erase(arguments.begin());  // "rovane"
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        CommandResult result = RunRovane(arguments, settings);
        EXPECT_EQ(result.exitCode, 0) << command << "\n" << result.err << result.out;
        return result;
    }
    // A guide line that edits a file, done here the same way.
    void GuideEdit(const std::string& line) {
        EXPECT_NE(guide.find("\n" + line + "\n"), std::string::npos) << "the README's guide has: " << line;
    }
    std::string Path(const std::string& relative) const { return folder.Path() + "/" + relative; }

    std::string guide = Section(Readme(), "Your first game");
    base::TemporaryFolder folder{"rovane-first-game"};
    RunSettings settings;
};

TEST_F(FirstGameTest, TheGuideTakesANewProjectToAPatchedSecondVersion) {
    ASSERT_FALSE(guide.empty()) << "README.md has no section \"Your first game\"";

    // rovane new: the template, a key readable by its owner only.
    CommandResult made = Guide("rovane new mygame");
    for (const char* file : {"mygame/rovane.json", "mygame/hotfix.key", "mygame/Scripts/Program.cs",
                             "mygame/Scripts/TitleGreeter.cs", "mygame/Scripts/Framework/RBehaviour.cs",
                             "mygame/Assets/HotUpdateResources/Scene/Game.scene",
                             "mygame/Assets/HotUpdateResources/TextAsset/Greeting.txt",
                             "mygame/Assets/HotUpdateResources/Prefab/Coin.prefab", "mygame/Shipped/ver"}) {
        EXPECT_TRUE(base::FileExists(Path(file))) << file;
    }
    EXPECT_EQ(fs::status(Path("mygame/hotfix.key")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The code the guide shows is the template's.
    const std::string mover = base::ReadFile(Path("mygame/Scripts/PlayerMover.cs")).value_or("");
    const std::vector<std::string> shown = CodeLines(guide, "csharp");
    EXPECT_GE(shown.size(), 10u) << "the guide shows the player's script";
    for (const std::string& line : shown) EXPECT_NE(mover.find(line), std::string::npos) << line;
    EXPECT_TRUE(base::FileExists(Path("mygame/Assets/HotUpdateResources/Sprites/Player.png")));

    // Version 1, published where the host's platform (no folder name) is served.
    CommandResult first = Guide("rovane build mygame --version 1 --out server");
    EXPECT_NE(first.out.find("published version 1"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("a new device downloads res"), std::string::npos) << first.out;
    EXPECT_EQ(launcher::Versions::LoadVersion(Path("server/DLC/ver")), 1);
    const auto key = base::ReadFile(Path("mygame/hotfix.key"));
    ASSERT_TRUE(key);
    EXPECT_EQ(first.out.find(key->substr(0, 16)), std::string::npos) << "the key is never printed";

    GuideEdit("rovane serve server &");
    BackgroundRovane server({"serve", "server", "--port", "0"}, settings);
    ASSERT_TRUE(server.WaitForOutput("(Ctrl+C stops)")) << server.Output();
    std::smatch port;
    const std::string banner = server.Output();
    ASSERT_TRUE(std::regex_search(banner, port, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) << banner;
    const std::vector<std::string> baseUrl = {"--base-url", "http://127.0.0.1:" + port[1].str() + "/DLC/"};

    // A fresh device: the whole data file, then the template game's lines.
    CommandResult play1 = Guide("rovane run --project mygame --data device --play 1", baseUrl);
    EXPECT_EQ(play1.err, "");
    EXPECT_NE(play1.out.find("[Rovane] mygame: the game starts"), std::string::npos) << play1.out;
    EXPECT_NE(play1.out.find("[Rovane] mygame: Hello from the first version of the content."),
              std::string::npos);
    // The template's script behaviour, bound to the title by the scene.
    EXPECT_NE(play1.out.find("[Rovane] mygame: Title shows \"mygame\""), std::string::npos) << play1.out;
    EXPECT_EQ(Sent(server.Output()), (std::multiset<std::string>{"ver", "res"})) << server.Output();
    EXPECT_TRUE(base::FileExists(Path("device/DLC/res")));

    // A timeline holds the right arrow for half a second: the player's sprite
    // moves 2 units at 4 a second, and the save keeps where it stopped.
    GuideEdit(
        R"(printf '%s\n' '{"t":0.2,"key":"RightArrow","down":true}' '{"t":0.7,"key":"RightArrow","down":false}' > steer.jsonl)");
    base::WriteFileAtomic(Path("steer.jsonl"),
                          "{\"t\":0.2,\"key\":\"RightArrow\",\"down\":true}\n"
                          "{\"t\":0.7,\"key\":\"RightArrow\",\"down\":false}\n");
    CommandResult steered =
        Guide("rovane run --project mygame --data device --play 1 --input steer.jsonl", baseUrl);
    std::smatch stopped;
    ASSERT_TRUE(std::regex_search(
        steered.out, stopped,
        std::regex(R"(\[Rovane\] mygame: the player stopped at x (\S+), y (\S+) \(saved\))")))
        << steered.out;
    EXPECT_NEAR(Number(stopped[1].str()), 2.0, 0.3) << stopped[0];
    EXPECT_EQ(stopped[2].str(), "-1.0") << "only the horizontal axis was held";
    const std::string saves = base::ReadFile(Path("device/playerprefs.json")).value_or("");
    EXPECT_NE(saves.find("\"player.x\""), std::string::npos) << saves;
    const std::string kept =
        "[Rovane] mygame: the player starts at x " + stopped[1].str() + ", y -1.0, kept from the last run";

    // One script and one text asset change.
    const std::string script = Path("mygame/Scripts/Program.cs");
    GuideEdit("sed -i 's/the game starts/the second version starts/' mygame/Scripts/Program.cs");
    std::string source = *base::ReadFile(script);
    ASSERT_NE(source.find("the game starts"), std::string::npos);
    source.replace(source.find("the game starts"), std::string("the game starts").size(),
                   "the second version starts");
    base::WriteFileAtomic(script, source);
    GuideEdit(
        "echo \"Hello from the second version.\" > mygame/Assets/HotUpdateResources/TextAsset/Greeting.txt");
    base::WriteFileAtomic(Path("mygame/Assets/HotUpdateResources/TextAsset/Greeting.txt"),
                          "Hello from the second version.\n");

    // Version 2 lists the changed bundles only.
    const std::set<std::string> changed = {"assets_hotupdateresources_dll.bundle",
                                           "assets_hotupdateresources_textasset.bundle", "manifest.bundle"};
    CommandResult second = Guide("rovane build mygame --version 2 --out server");
    EXPECT_NE(second.out.find("a device on version 1 downloads 3 files"), std::string::npos) << second.out;
    for (const std::string& name : VersionNames(Path("server/DLC/ver"))) {
        const bool listed = second.out.find("  " + name + "  ") != std::string::npos;
        EXPECT_EQ(listed, changed.count(name) == 1) << name << "\n" << second.out;
    }

    // The same device downloads a patch for exactly those (from the content
    // it holds; `rovane build` makes them), and the changed lines appear.
    const size_t before = server.Output().size();
    CommandResult play2 = Guide("rovane run --project mygame --data device --play 1", baseUrl);
    EXPECT_NE(play2.out.find("[Rovane] mygame: the second version starts"), std::string::npos) << play2.out;
    EXPECT_NE(play2.out.find("[Rovane] mygame: Hello from the second version."), std::string::npos);
    EXPECT_EQ(play2.out.find("the first version"), std::string::npos) << play2.out;
    EXPECT_NE(play2.out.find(kept), std::string::npos) << "the save outlives the update\n" << play2.out;
    const std::string sent = server.Output().substr(before);
    std::multiset<std::string> files;
    size_t patches = 0;
    for (const std::string& file : Sent(sent)) {
        if (file.ends_with(".patch")) {
            ++patches;
        } else {
            files.insert(file);
        }
    }
    EXPECT_EQ(files, (std::multiset<std::string>{"ver", "ver.deltas"})) << sent;
    EXPECT_EQ(patches, changed.size()) << sent;
    for (const std::string& name : changed)
        EXPECT_NE(sent.find("GET /DLC/ver.d/patches/" + name + "/"), std::string::npos) << name << "\n"
                                                                                        << sent;
    // The Linux platform's files lie in the base folder itself: no empty segment.
    EXPECT_NE(server.Output().find("GET /DLC/ver 200"), std::string::npos) << server.Output();
    EXPECT_EQ(server.Output().find("GET /DLC//"), std::string::npos) << server.Output();

    CommandResult diff = Guide("rovane diff mygame/Build/v1 mygame/Build/v2");
    EXPECT_NE(diff.out.find("version 1 -> 2"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("changed  assets_hotupdateresources_textasset.bundle"), std::string::npos);
    EXPECT_EQ(diff.out.find("assets_hotupdateresources_scene.bundle"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("downloads 3 files"), std::string::npos);

    GuideEdit("kill %1");
    EXPECT_EQ(server.Stop(), 0);
}

// The guide's table of component types names every stored field the field
// table has (a type documented ahead of its registration is skipped).
TEST(FirstGameGuide, TheComponentTableMatchesTheFieldTable) {
    shell::AppSetup::RegisterTypes();
    const std::string section = Section(Readme(), "Your first game");
    const size_t table = section.find("### Component types and their fields");
    ASSERT_NE(table, std::string::npos);
    std::istringstream lines(section.substr(table));
    std::regex row(R"(^\| `(\w+)` \| (.*) \|$)");
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, row)) continue;
        const engine::TypeInfo* info = engine::FieldTable::Find(match[1].str());
        if (info == nullptr) continue;  // documented ahead of its registration
        ++rows;
        std::set<std::string> documented;
        const std::string cell = match[2].str();
        static const std::regex name("`(\\w+)`");
        for (std::sregex_iterator it(cell.begin(), cell.end(), name), end; it != end; ++it) {
            documented.insert((*it)[1].str());
        }
        std::set<std::string> stored;
        for (const auto& field : info->fields) stored.insert(field.name);
        for (const auto& name : stored) EXPECT_EQ(documented.count(name), 1u) << info->name << "." << name;
    }
    EXPECT_GE(rows, 8);
}

}  // namespace

}  // namespace rovane::app
