// `rovane demo`: the whole path on this machine. It builds the sample content
// (version 1 shipped inside the app, version 2 on the server), serves it on
// 127.0.0.1:7888 under /DLC/ from this process (as slow as a phone's network,
// so that the download phase shows), runs the launcher on the
// device folder (kept between runs, so a second run finds everything
// current; --fresh empties it first), updates, loads the game scene, starts
// the game assembly, lets it play a few seconds and exits 0. The headless
// view plays Coin Run from the demo's input timeline (DEMO_INPUT: run right,
// jump for the high coins, tap the language button); in the window and the
// terminal the player steers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "base/files.h"
#include "base/format.h"
#include "shell/app_runner.h"
#include "tools/build/demo_content.h"
#include "tools/build/platform_folder.h"
#include "tools/server/download_server.h"

#ifndef ROVANE_SAMPLES_DIR
#define ROVANE_SAMPLES_DIR "samples"
#endif
#ifndef ROVANE_DEMO_ASSEMBLY_V1
#define ROVANE_DEMO_ASSEMBLY_V1 "HotUpdateScripts.dll"
#endif
#ifndef ROVANE_DEMO_ASSEMBLY_V2
#define ROVANE_DEMO_ASSEMBLY_V2 "HotUpdateScripts.v2.dll"
#endif
#ifndef ROVANE_DEMO_OUT
#define ROVANE_DEMO_OUT "build/demo"
#endif

namespace rovane::app {

namespace {

// Bytes per second per connection: version 2's largest file (the 1.5 MiB
// noise table) takes about two and a half seconds, long enough for a few
// "downloading..." lines and a moving progress bar.
constexpr int64_t DEMO_RATE = 640 * 1024;

// What the player does in a headless demo, seconds after the game started:
// holds the right arrow, jumps (Space) just before each high coin of the
// level, taps the language button (top right of the 1280 x 720 screen) and
// lets go once the runner has reached the goal.
constexpr const char* DEMO_INPUT = R"({"t":0.25,"key":"RightArrow","down":true}
{"t":1.0,"key":"Space","down":true}
{"t":1.05,"key":"Space","down":false}
{"t":1.5,"mouse":[1180,674],"button":0,"down":true}
{"t":1.55,"mouse":[1180,674],"button":0,"down":false}
{"t":2.0,"key":"Space","down":true}
{"t":2.05,"key":"Space","down":false}
{"t":3.8,"key":"RightArrow","down":false}
)";
constexpr const char* DEMO_INPUT_FILE = "input.jsonl";
// How long the game plays: the timeline's run in a headless demo, time to
// play in the views a player steers.
constexpr double HEADLESS_PLAY = 4;
constexpr double PLAYER_PLAY = 120;

struct DemoArguments {
    std::string out = ROVANE_DEMO_OUT;
    std::string samples = ROVANE_SAMPLES_DIR;
    std::string assemblyV1 = ROVANE_DEMO_ASSEMBLY_V1;
    std::string assemblyV2 = ROVANE_DEMO_ASSEMBLY_V2;
    int port = 7888;
    int64_t rate = DEMO_RATE;
    bool fresh = false;
    std::optional<double> play;
    std::string input;
    double startTimeout = 120;
    std::string ui = "headless";
    std::string screenshot;
    std::string answer = "ok";
    std::string platform = tools::HostPlatformName();
    bool jit = false;
    bool verbose = false;
};

void Say(const std::string& line) {
    std::printf("demo: %s\n", line.c_str());
    std::fflush(stdout);
}

// The files the server sent in full or in part, from its request log.
class Transfers {
  public:
    void Note(const std::string& line) {
        std::istringstream fields(line);
        std::string method, path;
        int status = 0;
        fields >> method >> path >> status;
        if (method != "GET" || (status != 200 && status != 206)) return;
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::lock_guard lock(_mutex);
        if (name == "ver") {
            ++_versionFetches;
        } else {
            _files.insert(name);
        }
    }
    std::set<std::string> files() const {
        std::lock_guard lock(_mutex);
        return _files;
    }
    int versionFetches() const {
        std::lock_guard lock(_mutex);
        return _versionFetches;
    }

  private:
    mutable std::mutex _mutex;
    std::set<std::string> _files;
    int _versionFetches = 0;
};

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

int Demo(const DemoArguments& arguments) {
    namespace fs = std::filesystem;
    const std::string out = fs::absolute(arguments.out).lexically_normal().string();
    Say(base::Format("building the sample content into {0}", out));
    tools::DemoContentOptions contentOptions;
    contentOptions.samplesFolder = arguments.samples;
    contentOptions.assemblyV1 = arguments.assemblyV1;
    contentOptions.assemblyV2 = arguments.assemblyV2;
    contentOptions.outputFolder = out;
    contentOptions.platformFolder = tools::PlatformFolder(arguments.platform);
    tools::DemoContent content = tools::BuildDemoContent(contentOptions);
    Say(base::Format(
        "version 1 is shipped in {0}; version 2 has {1} files on the server, {2} of them new or changed",
        content.shippedFolder, content.files, content.changed.size()));

    if (arguments.fresh) fs::remove_all(content.deviceFolder);
    const bool freshDevice = !fs::exists(content.deviceFolder);
    fs::create_directories(content.deviceFolder);
    Say(base::Format("device folder {0} ({1})", content.deviceFolder,
                     freshDevice ? "fresh" : "kept from the last run; --fresh empties it"));

    auto transfers = std::make_shared<Transfers>();
    tools::DownloadServer server(content.serverFolder);
    server.SetLogger([transfers](const std::string& line) { transfers->Note(line); });
    server.SetRateLimit(arguments.rate);
    server.Start("127.0.0.1", arguments.port);
    const std::string baseUrl = server.BaseUrl() + "DLC/";
    if (arguments.rate > 0) {
        Say(base::Format("serving {0} at {1}, {2} KiB/s per connection", content.serverFolder, baseUrl,
                         arguments.rate / 1024));
    } else {
        Say(base::Format("serving {0} at {1}", content.serverFolder, baseUrl));
    }

    shell::RunOptions run;
    run.verb = "demo";
    run.app.persistentDataPath = content.deviceFolder;
    run.app.streamingAssetsPath = content.shippedFolder;
    run.app.platform = arguments.platform;
    // The key stays inside this process: the start-up's setting, never the environment.
    run.app.key = content.key;
    run.app.baseURL = baseUrl;
    // The server is on this machine: the launcher must not wait for the
    // internet (a build box without a default route would never get past
    // "Check the network connection status").
    run.app.reachability = std::make_shared<engine::FixedReachabilityProbe>();
    run.app.scriptMode = arguments.jit ? script::ExecutionMode::Jit : script::ExecutionMode::Interpreter;
    run.ui = shell::ParseUiKind(arguments.ui);
    run.screenshot = arguments.screenshot;
    run.answer = *engine::ParseDialogAnswer(arguments.answer);
    const bool headless = run.ui == shell::UiKind::Headless;
    run.playSeconds = arguments.play.value_or(headless ? HEADLESS_PLAY : PLAYER_PLAY);
    run.inputFile = arguments.input;
    if (run.inputFile.empty() && headless) {
        run.inputFile = out + "/" + DEMO_INPUT_FILE;
        base::WriteFileAtomic(run.inputFile, DEMO_INPUT);
        Say(base::Format("the player's input comes from {0}", run.inputFile));
    } else if (run.inputFile.empty()) {
        Say("steer the runner: Left/Right or A/D run, Space jumps, R runs again after the goal");
    }
    run.startTimeout = arguments.startTimeout;
    run.verbose = arguments.verbose;
    const int code = shell::RunApp(run);
    server.Stop();

    const std::set<std::string> files = transfers->files();
    if (files.empty()) {
        Say(base::Format("downloaded nothing: the device was current ({0} version file fetches)",
                         transfers->versionFetches()));
    } else {
        Say(base::Format("downloaded {0} files: {1}", files.size(), Joined(files)));
    }
    if (code == 0) Say("finished");
    return code;
}

}  // namespace

void AddDemoCommand(CLI::App& cli, VerbAction& action) {
    auto* command = cli.add_subcommand(
        "demo", "build the sample content, serve it, update the device folder, start the game and play");
    auto arguments = std::make_shared<DemoArguments>();
    command
        ->add_option("--out", arguments->out,
                     "where the content, the server's files and the device folder go")
        ->capture_default_str();
    command->add_flag("--fresh", arguments->fresh,
                      "empty the device folder first (a first start on a new device)");
    command->add_option("--port", arguments->port, "the server's port (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    command
        ->add_option("--rate", arguments->rate, "the server's bytes per second per connection (0: no limit)")
        ->type_name("BYTES_PER_SECOND")
        ->capture_default_str()
        ->check(CLI::Range(int64_t{0}, tools::DownloadServer::MAX_RATE));
    command
        ->add_option("--seconds", arguments->play,
                     "how long the game plays once it has started (default: 4 headless, 120 in the views a "
                     "player steers)")
        ->check(CLI::NonNegativeNumber);
    command
        ->add_option("--input", arguments->input,
                     "an input timeline for the game (default: the demo's own in the headless view, none in "
                     "the others)")
        ->type_name("FILE");
    command->add_option("--start-timeout", arguments->startTimeout, "seconds the game may take to start")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    command->add_option("--ui", arguments->ui, "headless, terminal or window")
        ->check(CLI::IsMember({"window", "terminal", "headless"}))
        ->capture_default_str();
    command
        ->add_option("--screenshot", arguments->screenshot,
                     "with --ui window: write the last frame drawn to FILE (PNG) when the demo ends")
        ->type_name("FILE");
    command->add_option("--answer", arguments->answer, "how dialogs are answered: ok, no or ask")
        ->check(CLI::IsMember({"ok", "no", "ask"}))
        ->capture_default_str();
    command->add_option("--platform", arguments->platform, "the platform (names the server's folder)")
        ->capture_default_str();
    command->add_option("--samples", arguments->samples, "the sample content sources")->capture_default_str();
    command->add_option("--assembly-v1", arguments->assemblyV1, "the game assembly of version 1")
        ->capture_default_str();
    command->add_option("--assembly-v2", arguments->assemblyV2, "the game assembly of version 2")
        ->capture_default_str();
    command->add_flag("--jit", arguments->jit, "run scripts with the JIT instead of the interpreter");
    command->add_flag("--verbose", arguments->verbose, "show every engine log line");
    command->callback([&action, arguments] { action = [arguments] { return Demo(*arguments); }; });
}

}  // namespace rovane::app
