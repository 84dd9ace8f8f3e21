// `rovane run` of the template project (`rovane new`, built and served by a
// loopback nginx) on a device that is already up to date, beside `mono
// hello.exe` (a C# program that prints one line), in the same run, A B A B.
// Per rovane run: the time from the start of the process to the line the
// template's game prints at its first frame ("first frame"; the run itself
// stops a moment later, --play 0.05); per mono run the whole process. The
// ratio is taken pair by pair. ROVANE_BENCH_BINARY, when set, names another
// rovane to time (an older build, for a before-and-after figure).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files.h"
#include "bench/bench_support.h"
#include "bench/child_process.h"
#include "tests/support/nginx_server.h"

namespace rovane::bench {

namespace {

using Clock = std::chrono::steady_clock;

std::string Rovane() {
    const char* other = std::getenv("ROVANE_BENCH_BINARY");
    return other != nullptr && *other != 0 ? other : ROVANE_BINARY_DIR "/rovane";
}
constexpr const char* FIRST_FRAME = "first frame";

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Must(std::vector<std::string> arguments, const std::string& what) {
    if (bench::RunChild(std::move(arguments)).exitCode != 0) throw std::runtime_error(what + " failed");
}

// The project built and served, the device brought up to date, hello.exe compiled.
struct Setup {
    base::TemporaryFolder root{"rovane-startup-bench"};
    std::unique_ptr<rovane::test_support::NginxServer> nginx;
    std::string project, device, baseUrl, hello;

    Setup() {
        project = root / "game";
        device = root / "device";
        Must({Rovane(), "new", project}, "rovane new");
        Must({Rovane(), "build", project, "--version", "1", "--out", root / "server"}, "rovane build");
        nginx = std::make_unique<rovane::test_support::NginxServer>(root / "server");
        nginx->Start();
        baseUrl = nginx->BaseUrl() + "DLC/";
        // The first run downloads what the device lacks; the timed ones find it current.
        Must(RunArguments(), "the first rovane run");
        hello = root / "hello.exe";
        std::ofstream(root / "hello.cs")
            << "class Hello { static void Main() { System.Console.WriteLine(\"hello\"); } }\n";
        Must({"mcs", "-out:" + hello, root / "hello.cs"}, "mcs");
    }

    std::vector<std::string> RunArguments() const {
        return {Rovane(),     "run",   "--project", project,    "--data", device,
                "--base-url", baseUrl, "--ui",      "headless", "--play", "0.05"};
    }
};

Setup& Prepared() {
    static Setup setup;
    return setup;
}

struct RovaneTimes {
    double firstFrame = -1;
    int exitCode = -1;
};

// Runs rovane with its standard output on a pipe, noting when the first-frame line arrives.
RovaneTimes RunRovane(const Setup& setup) {
    std::vector<std::string> arguments = setup.RunArguments();
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    RovaneTimes times;
    const auto begin = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return times;
    }
    std::string seen;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        if (times.firstFrame >= 0) continue;
        seen.append(buffer, static_cast<size_t>(got));
        if (seen.find(FIRST_FRAME) != std::string::npos) times.firstFrame = Seconds(begin, Clock::now());
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    times.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return times;
}

// Each repetition runs rovane and mono once, in turns; the time is rovane's
// start to the game's first frame, the counters give mono beside it and the
// ratios, so that min and median of each come out of the same runs.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    Setup& setup = Prepared();
    for (auto _ : state) {
        const RovaneTimes rovane = RunRovane(setup);
        if (rovane.exitCode != 0 || rovane.firstFrame < 0) {
            state.SkipWithError("rovane run did not reach the game's first frame");
            break;
        }
        const auto begin = Clock::now();
        if (bench::RunChild({"mono", setup.hello}).exitCode != 0) {
            state.SkipWithError("mono hello.exe failed");
            break;
        }
        const double mono = Seconds(begin, Clock::now());
        state.SetIterationTime(rovane.firstFrame);
        state.counters["mono_ms"] = mono * 1000;
        state.counters["first_frame_per_mono"] = rovane.firstFrame / mono;
    }
}

BENCHMARK(BM_StartUpToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->ComputeStatistics("min", bench::Min)
    ->ReportAggregatesOnly(true);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
