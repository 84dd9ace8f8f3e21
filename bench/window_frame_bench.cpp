// Cost of one drawn frame of the window view, without the window: the UI
// model laid out and painted into memory (what the view does whenever the
// frame shows something new; showing it is one copy to the window). The
// demo's update screen mid-download (its message changes every frame, so
// that text is rendered anew each time) and the demo's game scene (version
// 2), at the demo's window size on a 1280 x 800 display (0.6: 1152 x 648)
// and at full size (1920 x 1080); and the frame that shows nothing new (laid
// out and compared only), which is what an idle screen costs per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "bench/bench_engine.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_painter.h"
#include "launcher/launcher_scene.h"

namespace rovane::bench {

namespace {

struct Scene {
    bench::BenchEngine host;

    explicit Scene(const nlohmann::json& document) { engine::SceneFormat::Read(document); }
};

nlohmann::json UpdateScreenDocument() {
    return launcher::LauncherScene::Document(launcher::LauncherScene::Defaults());
}

nlohmann::json GameSceneDocument() {
    auto text = base::ReadFile(std::string(ROVANE_SOURCE_DIR) +
                               "/samples/v2/Assets/HotUpdateResources/Scene/Game.scene");
    if (!text) throw std::runtime_error("the demo's game scene is missing");
    return nlohmann::json::parse(*text);
}

void Size(benchmark::State& state, int& width, int& height) {
    width = static_cast<int>(state.range(0));
    height = width * 9 / 16;
}

void BM_UpdateScreenFrame(benchmark::State& state) {
    Scene scene(UpdateScreenDocument());
    auto* message = engine::SceneObject::Find("UpdateScreen/ProgressText")->GetComponent<engine::Text>();
    auto* bar = engine::SceneObject::Find("UpdateScreen/ProgressBar")->GetComponent<engine::Slider>();
    engine::SceneObject::Find("UpdateScreen/Version")->GetComponent<engine::Text>()->text =
        "Version: v1.0.0 res1";
    int width = 0;
    int height = 0;
    Size(state, width, height);
    engine::UiPainter painter;
    const engine::Vector2 screen = engine::UiLayout::ScreenSize();
    int64_t received = 0;
    for (auto _ : state) {
        received += 10 * 1024;
        message->text = base::Format("downloading...{0}KB/1.51MB, speed：640.00KB/s", received / 1024);
        bar->SetValue(static_cast<float>(received % (1536 * 1024)) / (1536 * 1024));
        painter.Paint(engine::UiLayout::Build(screen, width, height));
    }
    benchmark::DoNotOptimize(painter.surface());
}
BENCHMARK(BM_UpdateScreenFrame)->Arg(1152)->Arg(1920)->Unit(benchmark::kMillisecond);

void BM_GameSceneFrame(benchmark::State& state) {
    Scene scene(GameSceneDocument());
    int width = 0;
    int height = 0;
    Size(state, width, height);
    engine::UiPainter painter;
    for (auto _ : state) painter.Paint(engine::UiLayout::Build({1920, 1080}, width, height));
    benchmark::DoNotOptimize(painter.surface());
}
BENCHMARK(BM_GameSceneFrame)->Arg(1152)->Arg(1920)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrame(benchmark::State& state) {
    Scene scene(UpdateScreenDocument());
    int width = 0;
    int height = 0;
    Size(state, width, height);
    const engine::Vector2 screen = engine::UiLayout::ScreenSize();
    const engine::UiDrawList shown = engine::UiLayout::Build(screen, width, height);
    int64_t same = 0;
    for (auto _ : state) same += engine::UiLayout::Build(screen, width, height) == shown ? 1 : 0;
    benchmark::DoNotOptimize(same);
}
BENCHMARK(BM_UnchangedFrame)->Arg(1152)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace rovane::bench

BENCHMARK_MAIN();
