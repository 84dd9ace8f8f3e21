#include "engine/ui/window_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "base/format.h"
#include "base/log.h"
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/button_selection.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/window_input.h"

namespace engine {

namespace {

std::atomic<bool> windowRendererAlive{false};

// A window never covers more of the display than this.
constexpr float DISPLAY_SHARE = 0.9f;

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void RequestQuit() {
    if (Engine* engine = Engine::Current()) engine->application().Quit();
}

// The key a keyboard event stands for, if any.
std::optional<ButtonSelection::Key> KeyOf(const SDL_KeyboardEvent& event) {
    using KeyKind = ButtonSelection::KeyKind;
    const SDL_Keycode sym = event.keysym.sym;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    if ((event.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return std::nullopt;
    switch (sym) {
        case SDLK_LEFT:
        case SDLK_UP:
            return ButtonSelection::Key{KeyKind::Previous};
        case SDLK_RIGHT:
        case SDLK_DOWN:
            return ButtonSelection::Key{KeyKind::Next};
        case SDLK_TAB:
            return ButtonSelection::Key{shift ? KeyKind::Previous : KeyKind::Next};
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_SPACE:
            return ButtonSelection::Key{KeyKind::Enter};
        case SDLK_ESCAPE:
            return ButtonSelection::Key{KeyKind::Quit};
        default:
            break;
    }
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) {
        return ButtonSelection::Key{KeyKind::Letter, static_cast<char>(sym)};
    }
    return std::nullopt;
}

}  // namespace

struct WindowRenderer::Impl {
    explicit Impl(WindowRendererOptions options)
        : options(std::move(options)), painter(this->options.theme) {}
    ~Impl() {
        if (window != nullptr) SDL_DestroyWindow(window);
    }

    void Open();
    std::pair<int, int> WindowPixels() const;
    UiDrawList Layout(const UiSnapshot& snapshot) const;
    // True when the event pressed a button (the model may have changed).
    bool HandleInput(const SDL_Event& event, const UiDrawList& list, const UiSnapshot& snapshot);
    void Present();

    WindowRendererOptions options;
    UiPainter painter;
    SDL_Window* window = nullptr;
    bool openFailed = false;
    Vector2 screen;
    UiDrawList shown;
    bool painted = false;
    int64_t paintedFrames = 0;
    ButtonSelection selection;
    Ref<Button> pressed;
    bool pointerInside = false;
    float pointerX = 0;
    float pointerY = 0;
};

void WindowRenderer::Impl::Open() {
    screen = UiLayout::ScreenSize();
    float scale = options.scale;
    if (!(scale > 0)) {
        scale = 1;
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            scale = std::min({1.0f, DISPLAY_SHARE * static_cast<float>(bounds.w) / screen.x,
                              DISPLAY_SHARE * static_cast<float>(bounds.h) / screen.y});
        }
    }
    const int width = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        openFailed = true;
        base::Debug::LogError(
            base::Format("The window view cannot open a window: {0}", OneLine(SDL_GetError())));
    }
}

std::pair<int, int> WindowRenderer::Impl::WindowPixels() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return {width, height};
}

UiDrawList WindowRenderer::Impl::Layout(const UiSnapshot& snapshot) const {
    UiPointerState pointer;
    const auto [width, height] = WindowPixels();
    // Hover and press looks follow the pointer over the frame being built.
    UiDrawList plain = UiLayout::Build(screen, width, height);
    Button* under = pointerInside ? plain.ButtonAt(pointerX, pointerY) : nullptr;
    Button* held = pressed.Get();
    pointer.hovered = under;
    pointer.pressed = held != nullptr && held == under ? held : nullptr;
    pointer.focused = selection.SelectedButton(snapshot);
    return UiLayout::Build(screen, width, height, pointer);
}

bool WindowRenderer::Impl::HandleInput(const SDL_Event& event, const UiDrawList& list,
                                       const UiSnapshot& snapshot) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            pointerInside = true;
            pointerX = static_cast<float>(event.motion.x);
            pointerY = static_cast<float>(event.motion.y);
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            pointerInside = true;
            pointerX = static_cast<float>(event.button.x);
            pointerY = static_cast<float>(event.button.y);
            pressed = list.ButtonAt(pointerX, pointerY);
            return false;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            pointerX = static_cast<float>(event.button.x);
            pointerY = static_cast<float>(event.button.y);
            Button* held = pressed.Get();
            pressed = nullptr;
            Button* under = list.ButtonAt(pointerX, pointerY);
            if (held == nullptr || held != under) return false;
            selection.PressWithPointer(snapshot, *held);
            return true;
        }
        case SDL_KEYDOWN: {
            // In the game's scene the keys are the game's; dialogs keep theirs.
            Engine* engine = Engine::Current();
            if (snapshot.dialogs.empty() && engine != nullptr && !engine->input().screenKeys) return false;
            std::optional<ButtonSelection::Key> key = KeyOf(event.key);
            if (!key) return false;
            return selection.HandleKeys(snapshot, {*key});
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside = false;
            return false;
        default:
            return false;
    }
}

void WindowRenderer::Impl::Present() {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* frame = painter.surface();
    if (target == nullptr || frame == nullptr) return;
    SDL_BlitSurface(frame, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window);
}

WindowRenderer::WindowRenderer(WindowRendererOptions options) {
    if (windowRendererAlive.exchange(true)) throw std::logic_error("a window renderer already exists");
    // Only a real display: left to itself the video system would fall back
    // to a window in memory that nobody sees (or print the failures of
    // display servers that are not there). SDL_VIDEODRIVER still chooses.
    const std::string chosen = Variable("SDL_VIDEODRIVER");
    if (chosen.empty()) {
        std::string drivers;
        if (!Variable("DISPLAY").empty()) drivers = "x11";
        if (!Variable("WAYLAND_DISPLAY").empty()) drivers += drivers.empty() ? "wayland" : ",wayland";
        if (drivers.empty()) {
            windowRendererAlive = false;
            throw NoDisplayError(
                "no display for the window view (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // The app keeps the process's own signal handling (Ctrl+C ends it as in
    // the other views).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string why = OneLine(SDL_GetError());
        windowRendererAlive = false;
        throw NoDisplayError(base::Format("no display for the window view ({0})", why));
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowRendererAlive = false;
        throw NoDisplayError("no display for the window view (the video system lists none)");
    }
    try {
        _impl = std::make_unique<Impl>(std::move(options));
    } catch (...) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowRendererAlive = false;
        throw;
    }
}

WindowRenderer::~WindowRenderer() {
    _impl.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    windowRendererAlive = false;
}

void WindowRenderer::Render() {
    Impl& impl = *_impl;
    if (impl.window == nullptr) {
        if (impl.openFailed) return;
        impl.Open();
        if (impl.window == nullptr) return;
    }
    std::vector<SDL_Event> events;
    bool exposed = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            RequestQuit();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED)) {
            exposed = true;
        }
        events.push_back(event);
    }

    UiSnapshot snapshot = UiSnapshot::Take();
    impl.selection.Follow(snapshot);
    UiDrawList list = impl.Layout(snapshot);
    for (const SDL_Event& input : events) {
        if (Engine* engine = Engine::Current()) {
            ForwardWindowEvent(input, impl.WindowPixels().second, !snapshot.dialogs.empty(), engine->input());
        }
        if (!impl.HandleInput(input, list, snapshot)) continue;
        // The press may have closed a dialog or changed the screen.
        snapshot = UiSnapshot::Take();
        impl.selection.Follow(snapshot);
        list = impl.Layout(snapshot);
    }
    if (!events.empty()) list = impl.Layout(snapshot);

    if (!impl.painted || !(list == impl.shown)) {
        impl.painter.Paint(list);
        impl.shown = std::move(list);
        impl.painted = true;
        ++impl.paintedFrames;
        impl.Present();
    } else if (exposed) {
        impl.Present();
    }
}

bool WindowRenderer::QuitRequested() {
    if (_impl->window == nullptr) return false;
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        quit = quit || event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
               (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_q || event.key.keysym.sym == SDLK_ESCAPE));
    }
    return quit;
}

RgbaImage WindowRenderer::LastFrame() const {
    return _impl->painted ? _impl->painter.Frame() : RgbaImage();
}

void WindowRenderer::SaveScreenshot(const std::string& path) const {
    if (!_impl->painted) throw std::runtime_error(base::Format("no frame was drawn to write to {0}", path));
    _impl->painter.Frame().WritePng(path);
}

const std::vector<AnsweredDialog>& WindowRenderer::answered() const {
    return _impl->selection.answered();
}

std::pair<int, int> WindowRenderer::size() const {
    if (_impl->window == nullptr) return {0, 0};
    return _impl->WindowPixels();
}

uint32_t WindowRenderer::windowId() const {
    return _impl->window == nullptr ? 0 : SDL_GetWindowID(_impl->window);
}

int64_t WindowRenderer::paintedFrames() const {
    return _impl->paintedFrames;
}

}  // namespace engine
