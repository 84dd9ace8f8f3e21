// Cost of a window frame that shows nothing new, on a virtual display: the
// window view's whole frame (reading input, deciding that nothing changed)
// on the demo's update screen and on its game scene, at the demo's window
// size (1152 x 648). An idle screen costs this per paced frame. Repetitions
// interleaved; min and median reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/files.h"
#include "bench/bench_engine.h"
#include "bench/bench_support.h"
#include "bench/kept_display.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_format.h"
#include "engine/ui/window_renderer.h"
#include "launcher/launcher_scene.h"

namespace rovane::bench {

namespace {

void Display() {
    bench::KeepDisplay(1280, 800);
}

nlohmann::json Document(bool game) {
    if (!game) return launcher::LauncherScene::Document(launcher::LauncherScene::Defaults());
    auto text = base::ReadFile(std::string(ROVANE_SOURCE_DIR) +
                               "/samples/v2/Assets/HotUpdateResources/Scene/Game.scene");
    if (!text) throw std::runtime_error("the demo's game scene is missing");
    return nlohmann::json::parse(*text);
}

void BM_IdleWindowFrame(benchmark::State& state) {
    Display();
    bench::BenchEngine host;
    engine::SceneFormat::Read(Document(state.range(0) != 0));
    engine::WindowRendererOptions view;
    view.scale = 0.6f;
    auto window = std::make_unique<engine::WindowRenderer>(view);
    // The first frames open, show and paint the window.
    for (int i = 0; i < 10; ++i) window->Render();
    const int64_t painted = window->paintedFrames();
    for (auto _ : state) window->Render();
    if (window->paintedFrames() != painted) state.SkipWithError("an idle frame was painted");
}
BENCHMARK(BM_IdleWindowFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Min);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
