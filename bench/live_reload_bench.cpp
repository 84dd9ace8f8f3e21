// How long a saved script takes to run in a game under `rovane run --watch`:
// from writing the source to the new code's OnReload line in the game's
// output (watcher, settle time, compile, load, state carried, a frame at
// most), for the project template with one live behaviour and for a project
// of 200 behaviour classes, each live on its own object. Each repetition
// saves a new edition of one source. Also the resident memory each reload
// adds to the game (earlier script domains stay loaded): the counter
// `KiB_per_reload` over the repetitions. Both in the interpreter (the
// default) and with the JIT.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/format.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace rovane::bench {

namespace {

std::string Rovane() {
    return std::string(ROVANE_BINARY_DIR) + "/rovane";
}

// A background process, its output (both streams) in a file.
class Background {
  public:
    // Takes the arguments by value because it puts the program's path in front and then points
    // into the strings.
    Background(std::vector<std::string> arguments, const std::string& folder, const std::string& output)
        : _output(output) {
        arguments.insert(arguments.begin(), Rovane());
        std::vector<char*> argv;
        // These pointers stay valid only while `arguments` is left unchanged, so the insertion has
        // to come first. posix_spawn finds the end of the list by the null pointer added after the
        // loop.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // File actions run in the order they are added, so the child is already in `folder` when
        // it opens its output, and relative names such as "game" or "server" resolve there.
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the open, or the error stream would go to the parent's old output. Both
        // streams then share one file offset, so neither writes over the other.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        // Waiting reaps the child and makes sure it has ended before the owner goes on to destroy
        // what it was using.
        waitpid(_pid, nullptr, 0);
    }
    // A copy would signal and wait for the same process a second time.
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    std::string Output() const { return base::ReadFile(_output).value_or(""); }
    // Searches all the output since the start, so the text must be one that has not been printed
    // before. The file is read again about every half millisecond, which bounds how finely a
    // reload can be timed; after `limit` the result is false.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60)) const {
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(std::chrono::microseconds(500))) {
            if (Output().find(text) != std::string::npos) return true;
        }
        return false;
    }
    int64_t ResidentKiB() const {
        std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            // For a line such as "VmRSS:   51200 kB" the text after the first 6 characters is
            // parsed; stoll skips the blanks and stops at the unit, giving 51200. A status file
            // that cannot be opened gives 0.
            if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
        }
        return 0;
    }

  private:
    pid_t _pid = -1;
    std::string _output;
};

int Run(const std::vector<std::string>& arguments, const std::string& folder) {
    // Single quotes let folders and arguments contain spaces, but not a single quote themselves.
    // The `&&` keeps the command from running in the wrong folder if `cd` fails.
    std::string command = "cd '" + folder + "' && '" + Rovane() + "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    return std::system((command + " > /dev/null 2>&1").c_str());
}

// One behaviour class per index: a few fields of each kind a reload carries.
std::string Classes(int count) {
    std::string text =
        "using System.Collections.Generic;\nusing Rovane.Engine;\nnamespace HotUpdateScripts\n{\n";
    for (int i = 0; i < count; ++i) {
        // Only text that goes through Format doubles its braces; the plain pieces before and after
        // do not. Index 7 gives class Part7 with speed 7 and label "p7".
        text += base::Format(
            "    public class Part{0} : Behaviour {{ public int frames; public float speed = {0}; public "
            "string label = "
            "\"p{0}\"; public List<int> marks = new List<int> {{ 1, 2 }}; public Vector3 spot; void Update() "
            "{{ frames++; }} }}\n",
            i);
    }
    text += "    public static class Parts\n    {\n        public static void AddAll()\n        {\n";
    for (int i = 0; i < count; ++i)
        text += base::Format("            new SceneObject(\"P{0}\").AddComponent<Part{0}>();\n", i);
    return text + "        }\n    }\n}\n";
}

std::string Edited(int edition) {
    // Between editions only the printed number changes, so each save asks for the same compile
    // work. The OnReload line, such as "edition 3 runs after 120 frames", is what SaveToRunning
    // waits for.
    return base::Format(
        "using Rovane.Core;\nusing Rovane.Engine;\nnamespace HotUpdateScripts\n{{\n"
        "    public class Edited : Behaviour\n    {{\n        public int frames;\n"
        "        void Update() {{ frames++; }}\n"
        "        void OnReload() {{ Log.Print(\"edition {0} runs after \" + frames + \" frames\"); }}\n    "
        "}}\n}}\n",
        edition);
}

// A project built, served and running with --watch.
struct Session {
    Session(int parts, bool jit) {
        Run({"new", "game"}, folder.Path());
        // Edition 0 has to be there before the build, as Program.cs names the class; later saves
        // then replace an existing source.
        base::WriteFileAtomic(folder / "game/Scripts/Edited.cs", Edited(0));
        std::string program = base::ReadFile(folder / "game/Scripts/Program.cs").value_or("");
        const std::string anchor = "Loom.QueueOnMainThread(OnFirstFrame, null);";
        std::string added = "new SceneObject(\"Edited\").AddComponent<Edited>();\n            ";
        if (parts > 0) {
            base::WriteFileAtomic(folder / "game/Scripts/Parts.cs", Classes(parts));
            added += "Parts.AddAll();\n            ";
        }
        // Puts the new lines just before the anchor, so the objects are added before the
        // first-frame callback is queued. The template must contain the anchor text: without it
        // `find` returns npos and `insert` throws std::out_of_range.
        program.insert(program.find(anchor), added);
        base::WriteFileAtomic(folder / "game/Scripts/Program.cs", program);
        Run({"build", "game", "--version", "1", "--out", "server"}, folder.Path());
        // Port 0 lets the system pick a free port, so the real one has to be read from the
        // server's output.
        server = std::make_unique<Background>(std::vector<std::string>{"serve", "server", "--port", "0"},
                                              folder.Path(), folder.Path() + "/serve.log");
        server->WaitFor("(Ctrl+C stops)");
        std::smatch port;
        const std::string banner = server->Output();
        std::regex_search(banner, port, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"));
        std::vector<std::string> run = {
            "run",  "--project", "game",    "--data",     "device",
            "--ui", "headless",  "--watch", "--base-url", "http://127.0.0.1:" + port[1].str() + "/DLC/"};
        if (jit) run.push_back("--jit");
        game = std::make_unique<Background>(run, folder.Path(), folder.Path() + "/run.log");
        ready = game->WaitFor("[Rovane] game: first frame");
    }

    // Members are destroyed in reverse order: the game stops first, then the server it downloads
    // from, and last the folder that both work in. Keep this order.
    base::TemporaryFolder folder{"rovane-live-reload-bench"};
    std::unique_ptr<Background> server;
    std::unique_ptr<Background> game;
    bool ready = false;
    int edition = 0;
};

void SaveToRunning(benchmark::State& state, int parts, bool jit) {
    Session session(parts, jit);
    if (!session.ready) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::vector<int64_t> resident;
    std::vector<double> seconds;
    for (auto _ : state) {
        const int edition = ++session.edition;
        // The numbers only grow, so this text cannot match the line of an earlier edition.
        const std::string line = base::Format("edition {0} runs", edition);
        // Taken before the write, so saving the file is part of the measured time.
        const auto saved = std::chrono::steady_clock::now();
        base::WriteFileAtomic(session.folder / "game/Scripts/Edited.cs", Edited(edition));
        if (!session.game->WaitFor(line)) {
            state.SkipWithError("the new code did not run");
            return;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - saved).count());
        state.SetIterationTime(seconds.back());
        // Sampled after the time is taken, so reading the status file does not add to it.
        resident.push_back(session.game->ResidentKiB());
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["min_ms"] = seconds.front() * 1000;
    // For 15 samples this is index 7, the true middle; an even count gives the upper of the two
    // middle values.
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    // The first sample already includes one reload and serves as the base, so 15 samples span 14
    // reloads. A single sample has nothing to be compared with, and the counter is left out.
    if (resident.size() > 1) {
        state.counters["KiB_per_reload"] = static_cast<double>(resident.back() - resident.front()) /
                                           static_cast<double>(resident.size() - 1);
    }
}

void BM_TemplateProject(benchmark::State& state) {
    SaveToRunning(state, 0, state.range(0) == 1);
}
void BM_TwoHundredClasses(benchmark::State& state) {
    SaveToRunning(state, 200, state.range(0) == 1);
}

// Arg 0: the interpreter, 1: the JIT. One game per run; each iteration one save.
BENCHMARK(BM_TemplateProject)
    ->ArgName("jit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);
// With a fixed count the library does not call the function again to find a suitable number of
// iterations, which would build and start a new project each time.
BENCHMARK(BM_TwoHundredClasses)
    ->ArgName("jit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
