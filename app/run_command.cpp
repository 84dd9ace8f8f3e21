// `rovane run`: the launcher and the game on this machine, with the engine's
// folders, the server and the user interface chosen on the command line. The
// platform defaults to the host's (as `rovane build` publishes); the assembly
// key comes from --key-file, else from the project of --project, else from
// ROVANE_HOTFIX_KEY: without any, the run stops at once (a development run
// needs none). Symbol files travel with the assembly when the build shipped
// them, so script exceptions name their files and lines.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/trusted_key.h"
#include "script/hotfix/dll_mgr.h"
#include "script/runtime/debugger_agent.h"
#include "shell/app_runner.h"
#include "tools/build/content_build.h"
#include "tools/build/platform_folder.h"
#include "tools/build/project_file.h"
#include "tools/build/project_template.h"
#include "tools/reload/live_reload.h"

namespace rovane::app {

namespace {

// The option values as the parser stores them. The options bound directly to fields of run need no
// further work or only a default; Run converts, checks or joins the others before they reach the
// runner.
struct RunArguments {
    shell::RunOptions run;
    std::string ui;
    std::string answer = "ok";
    std::vector<std::string> baseUrls;
    std::string trustKey;
    int64_t maxRate = 0;
    bool recovery = false;
    std::string keyFile;
    std::string project;
    bool jit = false;
    bool development = false;
    // Optional because 0 is a value the option accepts: only an empty optional says that no play
    // time was given.
    std::optional<double> play;
    std::vector<std::string> androidMessages;
    bool watch = false;
    std::string debugPort;
    bool debugWait = false;
    bool debugAny = false;
    std::string input;
};

// A folder as an absolute path: file URLs and later changes of the working
// folder need one (a relative shipped folder would otherwise be read as a
// host: "file://build/demo/shipped/ver").
std::string Absolute(const std::string& path) {
    // Empty means "not given" and has to stay empty, since Run tests for it to decide whether the
    // project's shipped folder is used.
    if (path.empty()) return path;
    std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
    // Drops a trailing slash, which normalizing keeps: "/srv/data/" has an empty file name, so its
    // parent "/srv/data" is taken. The root "/" has no relative part and is left alone.
    if (!absolute.has_filename() && absolute.has_relative_path()) absolute = absolute.parent_path();
    return absolute.string();
}

// Builds the runner's options from a copy of the parsed ones, so the arguments keep what the user
// typed. The order matters: the project is read first because the shipped folder, the platform and
// the key can each fall back on it. Bad folders, platforms and key files throw here, before the
// game starts, and Guarded reports them.
int Run(RunArguments& arguments) {
    shell::RunOptions options = arguments.run;
    options.app.persistentDataPath = Absolute(options.app.persistentDataPath);
    options.app.streamingAssetsPath = Absolute(options.app.streamingAssetsPath);
    std::optional<tools::ProjectFile> project;
    if (!arguments.project.empty()) project = tools::ProjectFile::Read(arguments.project);
    // An explicit --shipped wins over the project's folder. A project without a shipped folder is
    // no error: the path then stays empty and the check below is skipped.
    if (project && options.app.streamingAssetsPath.empty()) {
        const std::string shipped =
            (std::filesystem::path(project->folder) / tools::ProjectTemplate::SHIPPED_FOLDER).string();
        if (std::filesystem::is_directory(shipped)) options.app.streamingAssetsPath = Absolute(shipped);
    }
    // With an error code the query does not throw, so a path that cannot be examined ends in the
    // same message as one that is missing or is a file.
    std::error_code missing;
    if (!options.app.streamingAssetsPath.empty() &&
        !std::filesystem::is_directory(options.app.streamingAssetsPath, missing))
        throw std::runtime_error(
            base::Format("run: the shipped folder '{0}' does not exist or is not a folder",
                         options.app.streamingAssetsPath));
    // The option comes first, then the project, then the host. The name is checked only after this
    // choice, so a wrong platform in a project file is refused just like a wrong one on the
    // command line.
    if (options.app.platform.empty())
        options.app.platform = project ? project->Platform() : tools::HostPlatformName();
    tools::RequirePlatform(options.app.platform);
    // The first source that applies wins: with both --key-file and --project, the project's key
    // file is not even read. A key in the environment is only looked for here, not copied into the
    // options. When there is none, the refusal is handed to the runner as text instead of being
    // thrown, so RunApp must still be called.
    if (!arguments.keyFile.empty()) {
        options.app.key = tools::ReadKeyFile(arguments.keyFile);
    } else if (project) {
        options.app.key = tools::ReadKeyFile(project->KeyPath());
    } else if (!arguments.development && !script::DLLMgr::KeyFromEnvironment()) {
        options.refusal = base::Format(
            "no key for the game assembly: give the key file the build used with "
            "--key-file F (or the project with --project DIR), or set {0}",
            script::DLLMgr::KEY_VARIABLE);
    }
    options.app.usePdb = true;
    if (!arguments.baseUrls.empty()) {
        std::string urls;
        for (const std::string& url : arguments.baseUrls) urls += (urls.empty() ? "" : ",") + url;
        options.app.baseURL = urls;
    }
    if (!arguments.trustKey.empty()) {
        // Refused at once when it is no Ed25519 public key.
        formats::TrustedKey::LoadFile(arguments.trustKey);
        options.app.trustedKey = base::ReadFile(arguments.trustKey).value_or("");
    }
    // Zero means no limit and leaves the field untouched. The two flags below likewise only switch
    // a setting on, so an absent flag does not overwrite the default.
    if (arguments.maxRate > 0) options.app.maxBytesPerSecond = arguments.maxRate;
    if (arguments.recovery) options.app.recovery = true;
    if (arguments.development) options.app.development = true;
    options.app.scriptMode = arguments.jit ? script::ExecutionMode::Jit : script::ExecutionMode::Interpreter;
    options.ui = shell::ParseUiKind(arguments.ui);
    // The result is dereferenced without a test. That relies on the option's IsMember check, which
    // lets only ok, no and ask through; a new answer has to be added in both places.
    options.answer = *engine::ParseDialogAnswer(arguments.answer);
    options.playSeconds = arguments.play;
    // The callback has already parsed this text once to refuse a bad one, so here the parse is for
    // the address and the warning.
    if (!arguments.debugPort.empty()) {
        const script::DebuggerAgent::Request debugger = script::DebuggerAgent::Parse(arguments.debugPort);
        if (debugger.warning) std::fprintf(stderr, "rovane: run: warning: %s\n", debugger.warning->c_str());
        options.app.debuggerAddress = debugger.address;
        options.app.debugWait = arguments.debugWait;
        std::printf("the script debugger listens on %s%s\n", debugger.address.c_str(),
                    arguments.debugWait ? "; the game waits for it before it starts" : "");
        // Flushed at once: when stdout is a pipe the line would otherwise sit in the buffer, and
        // with --debug-wait whoever should attach would not see the address while the game is
        // held.
        std::fflush(stdout);
    }
    if (arguments.watch && project) {
        // The compiler path fixed at build time is used if that file exists on this machine;
        // otherwise the plain name "mcs" is passed on.
        const std::string compiler = base::FileExists(ROVANE_MCS_PATH) ? ROVANE_MCS_PATH : "mcs";
        // A factory, because the console functions exist only once the runner has them to give. It
        // captures the project and the compiler by value and so does not depend on Run's locals.
        // What it returns is the function to poll with whether the game has started.
        options.watch = [project = *project, compiler](shell::RunOptions::ConsoleLine say,
                                                       shell::RunOptions::ConsoleLine warn) {
            tools::LiveReload::Options watch;
            watch.project = project;
            watch.compiler = compiler;
            watch.say = std::move(say);
            watch.warn = std::move(warn);
            // Shared ownership, because std::function needs a callable that can be copied; the
            // reloader lives as long as some copy of the returned function.
            auto reload = std::make_shared<tools::LiveReload>(std::move(watch));
            return std::function<void(bool)>([reload](bool gameStarted) { reload->Poll(gameStarted); });
        };
    }
    options.inputFile = arguments.input;
    for (const std::string& message : arguments.androidMessages) {
        // Splits at the first colon, as the JSON has colons of its own: "Bridge:{"a":1}" gives
        // "Bridge" and "{"a":1}". The option's check guarantees a colon. Without one, npos + 1
        // wraps to 0 and both parts would be the whole text.
        const auto colon = message.find(':');
        options.androidMessages.emplace_back(message.substr(0, colon), message.substr(colon + 1));
    }
    return shell::RunApp(options);
}

}  // namespace

// Binds the options to one shared RunArguments. The parser holds plain references into it, and the
// callback and the action hold the shared pointer, which keeps it alive after this function
// returns.
void AddRunCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand("run", "run the launcher and the game");
    auto arguments = std::make_shared<RunArguments>();
    command->add_option("--data", arguments->run.app.persistentDataPath,
                        "the persistent data folder (the save folder is its DLC/)");
    command->add_option("--shipped", arguments->run.app.streamingAssetsPath,
                        "the folder of the files shipped inside the app (ver, res)");
    command->add_option("--platform", arguments->run.app.platform,
                        "the platform (Android, LinuxPlayer, ...): names the server's folder (default: the "
                        "project's, else the host's, " +
                            tools::HostPlatformName() + ")");
    command->add_option("--key-file", arguments->keyFile,
                        "the file holding the assembly key (else the project's, else ROVANE_HOTFIX_KEY)");
    // Kept in a variable because --watch names this option as one it needs.
    auto* project =
        command->add_option("--project", arguments->project,
                            "a game project (rovane new): its key file, platform and shipped files");
    command
        ->add_option("--base-url", arguments->baseUrls,
                     "root of the resources on the download server; several (repeated, or separated by "
                     "commas) are mirrors tried in turn")
        ->type_name("URL");
    command
        ->add_option("--trust-key", arguments->trustKey,
                     "install only publications signed by this public key (NAME.pub from `rovane keygen`)")
        ->type_name("NAME.pub");
    command
        ->add_option("--max-rate", arguments->maxRate,
                     "receive at most this many bytes per second, all downloads together (0: no limit)")
        ->type_name("BYTES_PER_SECOND")
        ->check(CLI::NonNegativeNumber);
    command->add_flag(
        "--recovery", arguments->recovery,
        "keep the previous content until new content has started, and go back to it when it fails");
    command
        ->add_option("--ui", arguments->ui, "window, terminal or headless (default: terminal on a terminal)")
        ->check(CLI::IsMember({"window", "terminal", "headless"}));
    command
        ->add_option("--screenshot", arguments->run.screenshot,
                     "with --ui window: write the last frame drawn to FILE (PNG) when the run ends")
        ->type_name("FILE");
    command->add_option("--answer", arguments->answer, "how headless mode answers dialogs: ok, no or ask")
        ->check(CLI::IsMember({"ok", "no", "ask"}))
        ->capture_default_str();
    auto* seconds = command->add_option("--seconds", arguments->run.seconds, "stop after S seconds")
                        ->check(CLI::PositiveNumber);
    // A run is limited by time or by frames, not both: giving --seconds and --frames together is a
    // parse error.
    command->add_option("--frames", arguments->run.frames, "stop after N frames")
        ->check(CLI::PositiveNumber)
        ->excludes(seconds);
    command
        ->add_option("--play", arguments->play,
                     "stop S seconds after the game started (fail when it does not start)")
        ->check(CLI::NonNegativeNumber);
    command
        ->add_option("--android-message", arguments->androidMessages,
                     "once the game has started, send the Android bridge (CallEngineAction) on the scene "
                     "object OBJECT the JSON text (eventName, args, className, methodName); repeatable")
        ->type_name("OBJECT:JSON")
        ->check([](const std::string& value) {
            const auto colon = value.find(':');
            // An empty object name is refused, as in ":{}", but the text after the colon is not
            // examined here.
            return colon == std::string::npos || colon == 0 ? std::string("expected OBJECT:JSON")
                                                            : std::string();
        });
    command
        ->add_option("--input", arguments->input,
                     "play the input timeline in FILE: JSON lines such as {\"t\":0.5,\"key\":\"LeftArrow\","
                     "\"down\":true} or {\"t\":1.3,\"mouse\":[640,360],\"button\":0,\"down\":true}, "
                     "t in seconds after the game started")
        ->type_name("FILE");
    command->add_flag("--jit", arguments->jit, "run scripts with the JIT instead of the interpreter");
    command
        ->add_option("--script-timeout", arguments->run.scriptTimeout,
                     "report a call into the game's script that has not returned after S seconds")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    command->add_flag("--development", arguments->development,
                      "development mode: assets and the assembly from the content project's files");
    // The parser refuses --watch without --project, so Run's own test for a project is not what
    // tells the user about it.
    command
        ->add_flag("--watch", arguments->watch,
                   "development: reload the project's changed scripts and text assets while the game plays")
        ->needs(project);
    auto* debugPort =
        command
            ->add_option("--debug-port", arguments->debugPort,
                         "development: the script debugger listens on 127.0.0.1:PORT (a development "
                         "or project run; other runs need --debug-any)")
            ->type_name("PORT");
    command
        ->add_flag("--debug-wait", arguments->debugWait,
                   "with --debug-port: hold the game before it starts until a debugger attaches")
        ->needs(debugPort);
    command
        ->add_flag("--debug-any", arguments->debugAny,
                   "allow --debug-port in a run that is neither a development nor a project run")
        ->needs(debugPort);
    command->add_flag("--verbose", arguments->run.verbose, "show every engine log line");
    command
        ->add_option("--language", arguments->run.language,
                     "store this language code (en, zh-cn, ...) as the player's choice before the run")
        ->check([](const std::string& code) {
            return code.empty() ? std::string("the language code is empty") : std::string();
        });
    // Runs during parsing, once the options have their values, so it can check rules that span
    // several of them. A ValidationError thrown here is a ParseError and ends in main with exit
    // code 2; the same complaint from Run would end with 1.
    command->callback([&action, arguments] {
        if (!arguments->debugPort.empty()) {
            try {
                script::DebuggerAgent::Parse(arguments->debugPort);
            } catch (const std::invalid_argument& error) {
                throw CLI::ValidationError("--debug-port", error.what());
            }
            // One of three things opens the debugger port: --development, --project or
            // --debug-any.
            if (!arguments->development && arguments->project.empty() && !arguments->debugAny) {
                throw CLI::ValidationError("--debug-port",
                                           "the script debugger is for development runs (--development "
                                           "or --project DIR); --debug-any allows it in any run");
            }
        }
        action = [arguments] { return Run(*arguments); };
    });
}

}  // namespace rovane::app
