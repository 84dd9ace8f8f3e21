// `rovane new DIR`: a game project to start from, in a folder that does not
// exist yet or is empty: the template (project_template.h), a fresh key
// file readable by its owner only, and the app's shipped files (an empty
// version record: the app ships no resources, devices download them). A folder that holds anything is
// refused, so that nothing of the user's is ever overwritten.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/commands.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/version_file.h"
#include "script/runtime/runtime.h"
#include "tools/build/content_build.h"
#include "tools/build/platform_folder.h"
#include "tools/build/project_file.h"
#include "tools/build/project_template.h"
#include "tools/build/script_project.h"

namespace rovane::app {

namespace {

namespace fs = std::filesystem;

struct NewArguments {
    std::string folder;
    std::string name;
    std::string platform = tools::HostPlatformName();
};

int MakeProject(const NewArguments& arguments) {
    const fs::path folder = arguments.folder;
    std::error_code error;
    if (fs::exists(folder, error)) {
        if (!fs::is_directory(folder))
            throw std::runtime_error(base::Format("{0} exists and is not a folder", arguments.folder));
        if (!fs::is_empty(folder, error) || error) {
            throw std::runtime_error(base::Format(
                "{0} is not empty; rovane new makes a project in a new or empty folder", arguments.folder));
        }
    }
    tools::RequirePlatform(arguments.platform);
    std::string name = arguments.name;
    if (name.empty()) name = fs::absolute(folder).lexically_normal().filename().string();
    if (name.empty()) name = fs::absolute(folder).lexically_normal().parent_path().filename().string();
    if (name.empty()) name = "game";

    fs::create_directories(folder);
    for (const auto& [path, text] : tools::ProjectTemplate::Files(name, arguments.platform)) {
        const fs::path target = folder / path;
        fs::create_directories(target.parent_path());
        base::WriteFileAtomic(target.string(), text);
    }
    // The editors' project, against the API assembly that this command
    // line's builds compile the scripts against.
    const std::string api = fs::absolute(script::Runtime::FindApiAssembly({})).lexically_normal().string();
    base::WriteFileAtomic((folder / tools::ScriptProject::FILE_NAME).string(),
                          tools::ScriptProject::Text(tools::ProjectFile{}.scripts, api));
    tools::CreateKeyFile((folder / tools::ProjectFile::DEFAULT_KEY_FILE).string());
    // What the app package ships: nothing yet (an empty version record), so
    // a device takes everything from the server.
    fs::create_directories(folder / tools::ProjectTemplate::SHIPPED_FOLDER);
    formats::VersionFile{}.WriteFile((folder / tools::ProjectTemplate::SHIPPED_FOLDER / "ver").string());

    std::printf("%s\n", base::Format("made the game project {0} in {1} (platform {2})", name,
                                     arguments.folder, arguments.platform)
                            .c_str());
    std::printf("  %s  the project file\n", tools::ProjectFile::FILE_NAME);
    std::printf("  %s  the key of the game assembly (owner only; keep it secret)\n",
                tools::ProjectFile::DEFAULT_KEY_FILE);
    std::printf("  %s  the game's entry, HotUpdateScripts.Program.RunGame\n",
                tools::ProjectTemplate::PROGRAM_SOURCE);
    std::printf("  %s  the arrow keys move the player\n", tools::ProjectTemplate::PLAYER_SOURCE);
    std::printf("  %s\n", base::Format("{0}  the scripts' project for an IDE, against {1}",
                                       tools::ScriptProject::FILE_NAME, api)
                              .c_str());
    std::printf("  %s  the game scene: a camera, the player's sprite, the UI\n",
                tools::ProjectTemplate::GAME_SCENE);
    std::printf("  %s  the player's picture\n", tools::ProjectTemplate::PLAYER_SPRITE);
    std::printf("  %s  a text asset\n", tools::ProjectTemplate::GREETING);
    std::printf("  %s  a prefab\n", tools::ProjectTemplate::PREFAB);
    std::printf("  %s/ver  what the app ships inside its package (nothing yet)\n",
                tools::ProjectTemplate::SHIPPED_FOLDER);
    std::printf("next: rovane build %s --version 1 --out server\n", arguments.folder.c_str());
    return 0;
}

}  // namespace

void AddNewCommand(CLI::App& cli, VerbAction& action) {
    auto* command =
        cli.add_subcommand("new", "make a game project from the template in a new or empty folder");
    auto arguments = std::make_shared<NewArguments>();
    command->add_option("DIR", arguments->folder, "the project folder (made when missing; must be empty)")
        ->required();
    command->add_option("--name", arguments->name, "the game's name (default: the folder's name)");
    command->add_option("--platform", arguments->platform, "the platform the project publishes for")
        ->capture_default_str();
    command->callback([&action, arguments] { action = [arguments] { return MakeProject(*arguments); }; });
}

}  // namespace rovane::app
