// Cost of one window frame with a world, on a virtual display at 1280 x 720:
// the window view's frame (the world's draw list built from 2,000 sprite
// renderers, their quads drawn with the video system's renderer, the
// unchanged UI texture over them, presented) beside a plain SDL loop that
// draws the same 2,000 textured quads (the same picture, tints, sizes and
// turns) on a renderer made the same way, and the draw list alone. The goal
// is at most 1.3 times the plain loop. Repetitions interleaved; min and
// median reported (wall time is the frame's time: the renderer may draw on
// threads of its own; CPU time is the calling thread's).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_engine.h"
#include "bench/bench_support.h"
#include "bench/kept_display.h"
#include "engine/core/engine.h"
#include "engine/math/quaternion.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/rendering/world_draw_list.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/window_renderer.h"

namespace rovane::bench {

namespace {

constexpr int SPRITES = 2000;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// 72 pixels a unit: quads of 0.5 units are 36 pixels wide.
constexpr float ORTHOGRAPHIC_SIZE = 5;
constexpr float SPRITE_UNITS = 0.5f;

// Where each of the 2,000 quads lies, in world units, and how it looks.
struct Placement {
    float x;
    float y;
    float angle;
    engine::Color tint;
};

std::vector<Placement> Placements() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-8.5f, 8.5f);
    std::uniform_real_distribution<float> y(-4.7f, 4.7f);
    std::uniform_real_distribution<float> angle(0, 360);
    std::uniform_real_distribution<float> channel(0.3f, 1);
    std::vector<Placement> placements;
    for (int i = 0; i < SPRITES; ++i) {
        placements.push_back(
            {x(random), y(random), angle(random), {channel(random), channel(random), channel(random), 1}});
    }
    return placements;
}

// A 32 x 32 coin: an opaque disc on transparent corners.
engine::RgbaImage CoinPixels() {
    engine::RgbaImage pixels(32, 32, {0, 0, 0, 0});
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            if (dx * dx + dy * dy <= 16 * 16) pixels.Set(x, y, {250, 200, 40, 255});
        }
    }
    return pixels;
}

void Display() {
    bench::KeepDisplay(1600, 900);
}

struct World {
    bench::BenchEngine host;
    std::unique_ptr<engine::WindowRenderer> window;

    World() {
        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::CanvasScaler>()->referenceResolution = {WIDTH, HEIGHT};
        engine::SceneObject* score = engine::SceneObject::Create("Score", canvas);
        score->AddComponent<engine::RectTransform>()->sizeDelta = {400, 60};
        score->AddComponent<engine::Text>()->text = "Score 90";
        auto* camera = engine::SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        camera->orthographicSize = ORTHOGRAPHIC_SIZE;
        auto coin = std::make_shared<engine::Sprite>("Assets/Sprites/Coin.png", CoinPixels());
        int index = 0;
        for (const Placement& placement : Placements()) {
            engine::SceneObject* object = engine::SceneObject::Create("Coin" + std::to_string(index++));
            auto* transform = object->GetComponent<engine::Transform>();
            transform->localPosition = {placement.x, placement.y, 0};
            transform->localRotation = engine::Quaternion::Euler(0, 0, placement.angle);
            auto* renderer = object->AddComponent<engine::SpriteRenderer>();
            renderer->SetSprite(coin);
            renderer->size = {SPRITE_UNITS, SPRITE_UNITS};
            renderer->color = placement.tint;
        }
        engine::WindowRendererOptions view;
        view.scale = 1;
        window = std::make_unique<engine::WindowRenderer>(view);
        window->Render();
    }
};

void BM_WindowFrameWith2000Sprites(benchmark::State& state) {
    Display();
    World world;
    for (auto _ : state) world.window->Render();
    state.counters["painted"] = static_cast<double>(world.window->paintedFrames());
}
BENCHMARK(BM_WindowFrameWith2000Sprites)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Min);

// The part of the view's frame that is not drawing: the world's draw list.
void BM_WorldDrawListOf2000Sprites(benchmark::State& state) {
    Display();
    World world;
    for (auto _ : state) benchmark::DoNotOptimize(engine::WorldDrawList::Build({WIDTH, HEIGHT}).quads.size());
}
BENCHMARK(BM_WorldDrawListOf2000Sprites)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Min);

// The same quads straight on SDL: a window and a renderer made as the view
// makes them, one texture, a tint and a turn per quad.
void BM_PlainSdl2000Quads(benchmark::State& state) {
    Display();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Window* window = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                                          HEIGHT, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    const engine::RgbaImage pixels = CoinPixels();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 32, 32);
    SDL_UpdateTexture(texture, nullptr, pixels.bytes().data(), 32 * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const float scale = HEIGHT / (2 * ORTHOGRAPHIC_SIZE);
    const float side = SPRITE_UNITS * scale;
    const std::vector<Placement> placements = Placements();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(info.name);
    for (auto _ : state) {
        // A loop that keeps its window alive reads its events, as the view does.
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        SDL_SetRenderDrawColor(renderer, 48, 77, 120, 255);
        SDL_RenderClear(renderer);
        for (const Placement& placement : placements) {
            const engine::Rgba tint = engine::ToRgba(placement.tint);
            SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(texture, tint.a);
            const SDL_FRect target{placement.x * scale + WIDTH / 2.0f - side / 2,
                                   HEIGHT / 2.0f - placement.y * scale - side / 2, side, side};
            SDL_RenderCopyExF(renderer, texture, nullptr, &target, -placement.angle, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PlainSdl2000Quads)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", bench::Min);

}  // namespace

}  // namespace rovane::bench

int main(int argc, char** argv) {
    return rovane::bench::InterleavedMain(argc, argv);
}
