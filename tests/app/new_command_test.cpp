// `rovane new` gives the author's IDE a project of the game's scripts: the
// project file names the scripts folder and the script API assembly the
// command line builds against, and the framework's sources come into the
// project as the build tree has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "base/files.h"
#include "tests/support/command_runner.h"
#include "tools/build/script_project.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;
using rovane::test_support::CommandResult;
using rovane::test_support::RunRovane;
using rovane::test_support::RunSettings;

// The value of the project's property `name` ("" when it has none).
std::string Property(const std::string& project, const std::string& name) {
    std::smatch found;
    const std::regex element("<" + name + "[^>]*>([^<]*)</" + name + ">");
    return std::regex_search(project, found, element) ? found[1].str() : "";
}

TEST(NewCommandTest, TheProjectGetsAnIdeProjectOfItsScriptsAgainstTheApiAssembly) {
    ASSERT_TRUE(base::FileExists(rovane::test_support::RovaneBinary())) << "build the rovane target first";
    base::TemporaryFolder folder{"rovane-new-command-test"};
    RunSettings settings;
    settings.folder = folder.Path();
    settings.timeout = std::chrono::seconds(120);
    CommandResult made = RunRovane({"new", "mygame"}, settings);
    ASSERT_EQ(made.exitCode, 0) << made.err << made.out;

    const auto project = base::ReadFile(folder.Path() + "/mygame/" + tools::ScriptProject::FILE_NAME);
    ASSERT_TRUE(project) << "rovane new writes " << tools::ScriptProject::FILE_NAME;
    EXPECT_NE(project->find(R"(<Compile Include="Scripts\**\*.cs" />)"), std::string::npos) << *project;
    EXPECT_EQ(Property(*project, "AssemblyName"), "HotUpdateScripts");
    // The API assembly that `rovane build` compiles against, as an absolute path.
    const std::string api = Property(*project, "RovaneEngineAssembly");
    const fs::path built = fs::path(ROVANE_BINARY_DIR) / "managed" / "Rovane.Engine.dll";
    ASSERT_TRUE(fs::path(api).is_absolute()) << api;
    ASSERT_TRUE(fs::exists(api)) << api;
    EXPECT_TRUE(fs::equivalent(api, built)) << api;
    EXPECT_NE(project->find("<HintPath>$(RovaneEngineAssembly)</HintPath>"), std::string::npos) << *project;
    EXPECT_NE(made.out.find(tools::ScriptProject::FILE_NAME), std::string::npos) << made.out;

    // The framework's base class, word for word as the sample game compiles it.
    EXPECT_EQ(base::ReadFile(folder / "mygame/Scripts/Framework/RBehaviour.cs"),
              base::ReadFile(std::string(ROVANE_SOURCE_DIR) + "/managed/framework/RBehaviour.cs"));
}

TEST(ScriptProjectTest, NamesTheScriptsFolderAndTheApiAsMsBuildReadsThem) {
    struct Case {
        const char* scripts;
        const char* api;
        const char* compile;   // the Compile item
        const char* property;  // RovaneEngineAssembly as written
    };
    for (const Case& row : {
             Case{"Scripts", "/games/rovane/managed/Rovane.Engine.dll",
                  R"(<Compile Include="Scripts\**\*.cs" />)", "/games/rovane/managed/Rovane.Engine.dll"},
             Case{"src/game/", "/games/a&b/Rovane.Engine.dll", R"(<Compile Include="src\game\**\*.cs" />)",
                  "/games/a&amp;b/Rovane.Engine.dll"},
             Case{"Scripts", "/games/<x>/Rovane.Engine.dll", R"(<Compile Include="Scripts\**\*.cs" />)",
                  "/games/&lt;x&gt;/Rovane.Engine.dll"},
         }) {
        const std::string text = tools::ScriptProject::Text(row.scripts, row.api);
        EXPECT_NE(text.find(row.compile), std::string::npos) << row.scripts << "\n" << text;
        EXPECT_EQ(Property(text, "RovaneEngineAssembly"), row.property) << row.api;
    }
}

}  // namespace

}  // namespace rovane::app
