// `rovane run`: the launcher and the game on this machine, with the engine's
// folders, the server and the user interface chosen on the command line.
#include <memory>
#include <optional>
#include <string>

#include "app/app_runner.h"
#include "app/commands.h"

namespace app {

namespace {

struct RunArguments {
    RunOptions run;
    std::string ui;
    std::string answer = "ok";
    std::string baseUrl;
    bool jit = false;
    bool development = false;
    std::optional<double> play;
};

int Run(RunArguments& arguments) {
    RunOptions options = arguments.run;
    if (!arguments.baseUrl.empty()) options.app.baseURL = arguments.baseUrl;
    if (arguments.development) options.app.development = true;
    options.app.scriptMode = arguments.jit ? script::ExecutionMode::Jit : script::ExecutionMode::Interpreter;
    options.ui = ParseUiKind(arguments.ui);
    options.answer = *engine::ParseDialogAnswer(arguments.answer);
    options.playSeconds = arguments.play;
    return RunApp(options);
}

}  // namespace

void AddRunCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("run", "run the launcher and the game");
    auto arguments = std::make_shared<RunArguments>();
    command->add_option("--data", arguments->run.app.persistentDataPath,
                        "the persistent data folder (the save folder is its DLC/)");
    command->add_option("--shipped", arguments->run.app.streamingAssetsPath,
                        "the folder of the files shipped inside the app (ver, res)");
    command->add_option("--platform", arguments->run.app.platform,
                        "the platform (Android, LinuxPlayer, ...): names the server's folder");
    command->add_option("--base-url", arguments->baseUrl, "root of the resources on the download server");
    command->add_option("--ui", arguments->ui, "window, terminal or headless (default: terminal on a terminal)")
        ->check(CLI::IsMember({"window", "terminal", "headless"}));
    command->add_option("--screenshot", arguments->run.screenshot,
                        "with --ui window: write the last frame drawn to FILE (PNG) when the run ends")
        ->type_name("FILE");
    command->add_option("--answer", arguments->answer, "how headless mode answers dialogs: ok, no or ask")
        ->check(CLI::IsMember({"ok", "no", "ask"}))
        ->capture_default_str();
    auto* seconds = command->add_option("--seconds", arguments->run.seconds, "stop after S seconds")
                        ->check(CLI::PositiveNumber);
    command->add_option("--frames", arguments->run.frames, "stop after N frames")
        ->check(CLI::PositiveNumber)
        ->excludes(seconds);
    command->add_option("--play", arguments->play,
                        "stop S seconds after the game started (fail when it does not start)")
        ->check(CLI::NonNegativeNumber);
    command->add_flag("--jit", arguments->jit, "run scripts with the JIT instead of the interpreter");
    command->add_flag("--development", arguments->development,
                      "development mode: assets and the assembly from the content project's files");
    command->add_flag("--verbose", arguments->run.verbose, "show every engine log line");
    command->callback([&action, arguments] {
        action = [arguments] { return Run(*arguments); };
    });
}

}  // namespace app
