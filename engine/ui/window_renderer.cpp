/*
 * Runs the window view. Render() drains the SDL events, lays the UI out if something changed,
 * gives each event to the game's input and to the button selection, and hands the layout to
 * Show(). Show() paints the UI in memory, uploads it as one texture and lets Compose() draw it
 * over the world's quads. The window opens at the first Render(). Impl remembers what was last
 * laid out and shown, so that an idle screen skips that work. It must be destroyed before SDL's
 * video system is shut down.
 */
#include "engine/ui/window_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite.h"
#include "engine/rendering/world_draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/button_selection.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_model.h"
#include "engine/ui/window_input.h"

namespace rovane::engine {

namespace {

// Allows one renderer at a time. The constructor claims it and has to give it back itself on each
// failure after that, since no destructor runs for an object whose constructor threw.
std::atomic<bool> windowRendererAlive{false};

// A window never covers more of the display than this.
constexpr float DISPLAY_SHARE = 0.9f;

// Keeps SDL's error texts on a single line in logs and exceptions.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// An unset variable reads as an empty one, so callers need a single test for both.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Without a current engine there is nothing to quit and the request is dropped.
void RequestQuit() {
    if (Engine* engine = Engine::Current()) engine->application().Quit();
}

// The key a keyboard event stands for, if any.
std::optional<ButtonSelection::Key> KeyOf(const SDL_KeyboardEvent& event) {
    using KeyKind = ButtonSelection::KeyKind;
    const SDL_Keycode sym = event.keysym.sym;
    const bool shift = (event.keysym.mod & KMOD_SHIFT) != 0;
    // Combinations such as Ctrl+C must not count as the letter C. Shift is let through because
    // Shift+Tab steps backwards.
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
    // SDL's codes for these keys are their ASCII characters, so the cast keeps the value. Letters
    // stay lower case even with Shift held.
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) {
        return ButtonSelection::Key{KeyKind::Letter, static_cast<char>(sym)};
    }
    return std::nullopt;
}

}  // namespace

// Holds the SDL objects and everything remembered between frames. The window and the renderer
// exist together or not at all: Open() undoes the window when the renderer fails, so a test of
// `window` covers both.
struct WindowRenderer::Impl {
    explicit Impl(WindowRendererOptions options)
        : options(std::move(options)), painter(this->options.theme) {}
    // Textures go before the renderer, because destroying a renderer frees its textures and would
    // leave these handles dangling; the window it draws to goes last.
    ~Impl() {
        for (auto& [sprite, cached] : textures) SDL_DestroyTexture(cached.texture);
        if (white != nullptr) SDL_DestroyTexture(white);
        if (uiTexture != nullptr) SDL_DestroyTexture(uiTexture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
    }

    void Open();
    std::pair<int, int> WindowPixels() const;
    UiDrawList Layout(const UiSnapshot& snapshot) const;
    // True when the event pressed a button (the model may have changed).
    bool HandleInput(const SDL_Event& event, const UiDrawList& list, const UiSnapshot& snapshot);
    // Where the game's screen lies in the window: scaled to fit, centred.
    SDL_Rect GameArea() const;
    // The painter's frame into the UI texture (straight alpha over a world).
    void UploadUi(bool overWorld);
    // The cache keeps ownership of the texture. Null when SDL cannot create one.
    SDL_Texture* TextureOf(const std::shared_ptr<Sprite>& sprite);
    // Draws the world (when `world` has a camera) and the UI over it.
    void Compose(const WorldDrawList& world);
    // Shows the frame: the world drawn anew (when there is a camera) and the
    // UI, painted again when `laidOut` (null: unchanged) differs from it.
    void Show(UiDrawList* laidOut, bool exposed);

    // The weak pointer lets a sprite die while its texture is cached, and tells a new sprite at
    // the same address from the old one.
    struct CachedTexture {
        std::weak_ptr<Sprite> sprite;
        SDL_Texture* texture = nullptr;
    };

    // Must stay declared before `painter`, which is built from its theme: members are initialised
    // in the order of their declaration.
    WindowRendererOptions options;
    UiPainter painter;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* uiTexture = nullptr;
    // The part of the UI texture that is not transparent.
    SDL_Rect uiShown{0, 0, 0, 0};
    // A single white pixel for quads without a picture, made at first use.
    SDL_Texture* white = nullptr;
    std::unordered_map<const Sprite*, CachedTexture> textures;
    // Scratch pixels for UploadUi, kept so that not every upload allocates anew.
    std::vector<uint32_t> straight;
    // The world of the last composed frame, which LastFrame() draws again.
    WorldDrawList world;
    // How the painter's frame was made, with or without a world beneath. It also tells Show() to
    // build the world again when the UI did not change.
    bool paintedOverWorld = false;
    // The model's revision and the window's size at the last layout; Render() compares both to
    // find out whether a new layout is due.
    uint64_t laidOutRevision = 0;
    std::pair<int, int> laidOutPixels;
    int64_t laidOutFrames = 0;
    // Keeps Render() from trying again, and logging the same error, every frame.
    bool openFailed = false;
    Vector2 screen;
    // The list the painter's frame was made from. An equal new list needs no painting.
    UiDrawList shown;
    bool painted = false;
    int64_t paintedFrames = 0;
    ButtonSelection selection;
    // The button that the left mouse button went down on. A Ref, because the release may come
    // frames later, when the button can be gone.
    Ref<Button> pressed;
    // While false the position below is stale and nothing is drawn as hovered.
    bool pointerInside = false;
    float pointerX = 0;
    float pointerY = 0;
};

// Chooses the window's size from the screen's size, then creates the window and its renderer. On
// failure `window` stays null and `openFailed` is set; nothing is thrown.
void WindowRenderer::Impl::Open() {
    screen = UiLayout::ScreenSize();
    float scale = options.scale;
    // Written as a negation so that NaN, like zero and negative values, also means choosing the
    // scale here.
    if (!(scale > 0)) {
        scale = 1;
        SDL_Rect bounds;
        // A 1920 by 1080 screen on a display with 1366 by 728 usable pixels gets min(1, 0.640,
        // 0.607), so a window of 1165 by 655. A smaller screen is not enlarged, and unreadable
        // bounds leave the scale at 1.
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            scale = std::min({1.0f, DISPLAY_SHARE * static_cast<float>(bounds.w) / screen.x,
                              DISPLAY_SHARE * static_cast<float>(bounds.h) / screen.y});
        }
    }
    const int width = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
    window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, SDL_WINDOW_RESIZABLE);
    if (window != nullptr) {
        // SDL reads this hint when a texture is created, so it is set before the first one. It
        // keeps the edges of scaled pixels sharp.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }
    if (window == nullptr) {
        openFailed = true;
        base::Debug::LogError(
            base::Format("The window view cannot open a window: {0}", OneLine(SDL_GetError())));
    }
}

// Needs an open window. Window units equal pixels here because the window is created without SDL's
// high-DPI flag; mouse events use the same units.
std::pair<int, int> WindowRenderer::Impl::WindowPixels() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return {width, height};
}

// Builds the layout twice: the first tells which button lies under the pointer, the second gives
// the buttons their looks. Selection has to follow `snapshot` before this call, as the focused
// button is asked from it.
UiDrawList WindowRenderer::Impl::Layout(const UiSnapshot& snapshot) const {
    UiPointerState pointer;
    const auto [width, height] = WindowPixels();
    // Hover and press looks follow the pointer over the frame being built.
    UiDrawList plain = UiLayout::Build(screen, width, height);
    Button* under = pointerInside ? plain.ButtonAt(pointerX, pointerY) : nullptr;
    Button* held = pressed.Get();
    pointer.hovered = under;
    // Dragging off a held button takes its pressed look away, and coming back restores it.
    pointer.pressed = held != nullptr && held == under ? held : nullptr;
    pointer.focused = selection.SelectedButton(snapshot);
    return UiLayout::Build(screen, width, height, pointer);
}

// `list` and `snapshot` must describe the same screen. After a true result both may hold pointers
// to buttons that are gone, so the caller takes them anew before the next event.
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
            // A press beside all buttons stores null, which makes the later release do nothing.
            pressed = list.ButtonAt(pointerX, pointerY);
            return false;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            pointerX = static_cast<float>(event.button.x);
            pointerY = static_cast<float>(event.button.y);
            Button* held = pressed.Get();
            // Cleared before the test below, so that a release elsewhere ends the press as well.
            pressed = nullptr;
            Button* under = list.ButtonAt(pointerX, pointerY);
            // A click needs press and release on the same button; moving away before the release
            // cancels it.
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

// A 1600 by 900 screen in an 800 by 600 window has scale min(0.5, 0.667) = 0.5 and lies at (0, 75)
// with 800 by 450 pixels. The lower bound of 1 keeps the area from vanishing in a tiny window.
SDL_Rect WindowRenderer::Impl::GameArea() const {
    const auto [width, height] = WindowPixels();
    const float scale = std::min(static_cast<float>(width) / screen.x, static_cast<float>(height) / screen.y);
    const int w = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void WindowRenderer::Impl::UploadUi(bool overWorld) {
    SDL_Surface* frame = painter.surface();
    if (frame == nullptr) return;
    int textureWidth = 0;
    int textureHeight = 0;
    if (uiTexture != nullptr) SDL_QueryTexture(uiTexture, nullptr, nullptr, &textureWidth, &textureHeight);
    // Made anew only for another frame size; otherwise the streaming texture is reused.
    if (uiTexture == nullptr || textureWidth != frame->w || textureHeight != frame->h) {
        if (uiTexture != nullptr) SDL_DestroyTexture(uiTexture);
        uiTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      frame->w, frame->h);
        if (uiTexture == nullptr) return;
    }
    // Without a world the frame is opaque and simply replaces what lies beneath.
    SDL_SetTextureBlendMode(uiTexture, overWorld ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (!overWorld) {
        SDL_UpdateTexture(uiTexture, nullptr, frame->pixels, frame->pitch);
        uiShown = {0, 0, frame->w, frame->h};
        return;
    }
    // The painter blends premultiplied; the renderer blends straight alpha.
    // Only the part that shows something is drawn over the world.
    straight.resize(static_cast<size_t>(frame->w) * static_cast<size_t>(frame->h));
    // The bounds start inside out. If no pixel is visible, `right` stays -1 and the shown part
    // becomes empty, so that Compose() skips the UI.
    int left = frame->w;
    int top = frame->h;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < frame->h; ++y) {
        // Rows are found by the pitch, since a surface may pad them; `straight` has no padding,
        // hence the pitch of four bytes per pixel in the upload below.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame->pixels) + y * frame->pitch);
        uint32_t* out = straight.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->w);
        for (int x = 0; x < frame->w; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t a = pixel >> 24;
            if (a != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                // Rows are visited downwards, so the latest visible one is the lowest.
                bottom = y;
            }
            // Alpha 0 would divide by zero below, and at 255 both forms of a colour are the same.
            if (a == 0 || a == 255) {
                out[x] = pixel;
                continue;
            }
            // Divides the alpha out, rounding to nearest: 64 at alpha 128 becomes (16320 + 64) /
            // 128 = 128. A value above its alpha, such as 129 at 128, would give 257 and spill
            // into the next channel without the cap.
            const auto channel = [a](uint32_t value) {
                return std::min<uint32_t>(255, (value * 255 + a / 2) / a);
            };
            out[x] = (a << 24) | (channel((pixel >> 16) & 0xFF) << 16) | (channel((pixel >> 8) & 0xFF) << 8) |
                     channel(pixel & 0xFF);
        }
    }
    SDL_UpdateTexture(uiTexture, nullptr, straight.data(), frame->w * 4);
    uiShown = right < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

SDL_Texture* WindowRenderer::Impl::TextureOf(const std::shared_ptr<Sprite>& sprite) {
    // No sprite, or one without pixels, means a plain quad: the white pixel is stretched over it
    // and takes the quad's colour as its tint.
    if (sprite == nullptr || sprite->pixels().empty()) {
        if (white == nullptr) {
            white = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
            if (white == nullptr) return nullptr;
            const uint32_t pixel = 0xFFFFFFFFu;
            SDL_UpdateTexture(white, nullptr, &pixel, 4);
            SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
        }
        return white;
    }
    auto found = textures.find(sprite.get());
    if (found != textures.end()) {
        // An address can be reused after its sprite died, so the entry counts only if it still
        // belongs to this very sprite; otherwise the old picture would appear.
        if (found->second.sprite.lock() == sprite) return found->second.texture;
        SDL_DestroyTexture(found->second.texture);
        textures.erase(found);
    }
    const RgbaImage& pixels = sprite->pixels();
    // RGBA32 names the order of the bytes in memory on any machine, as RgbaImage stores them.
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             pixels.width(), pixels.height());
    if (texture == nullptr) return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels.bytes().data(), pixels.width() * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Stored only after success, so a failed creation is tried again at the next use.
    textures[sprite.get()] = {sprite, texture};
    return texture;
}

// Draws a whole frame into the renderer without presenting it, so that Show() and LastFrame() can
// share it. The UI comes from the texture of the last upload.
void WindowRenderer::Impl::Compose(const WorldDrawList& frameWorld) {
    const SDL_Rect area = GameArea();
    const auto [width, height] = WindowPixels();
    const bool letterboxed = area.w != width || area.h != height;
    const Rgba back = frameWorld.hasCamera ? ToRgba(frameWorld.background) : Rgba{0, 0, 0, 255};
    // Bars beside a game screen of another shape than the window are black.
    if (letterboxed) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    } else {
        SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
    }
    SDL_RenderClear(renderer);
    if (frameWorld.hasCamera) {
        // The viewport moves the origin to the game area and clips to it, so the quads can use the
        // game's own coordinates.
        SDL_RenderSetViewport(renderer, &area);
        if (letterboxed) {
            // The clear above painted the whole window black, so the camera's background is filled
            // in for the game area alone.
            SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
            SDL_RenderFillRect(renderer, nullptr);
        }
        // Neighbouring quads mostly share their picture: looked up once.
        const Sprite* lastSprite = nullptr;
        SDL_Texture* texture = nullptr;
        for (const WorldQuad& quad : frameWorld.quads) {
            // The null test also covers the first quad: without it a first quad that has no sprite
            // would equal the initial `lastSprite` and get no texture.
            if (texture == nullptr || quad.sprite.get() != lastSprite) {
                texture = TextureOf(quad.sprite);
                lastSprite = quad.sprite.get();
            }
            if (texture == nullptr) continue;
            const Rgba tint = ToRgba(quad.color);
            // SDL keeps the tint on the texture, and quads share textures, so it is set again for
            // each quad.
            SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(texture, tint.a);
            // SDL places a rectangle by its top left corner: a centre of 100 and a width of 40
            // start at 80.
            const SDL_FRect target{quad.centerX - quad.width / 2, quad.centerY - quad.height / 2, quad.width,
                                   quad.height};
            const int flip = (quad.flipX ? SDL_FLIP_HORIZONTAL : 0) | (quad.flipY ? SDL_FLIP_VERTICAL : 0);
            // The null centre makes SDL turn the quad about its middle, by degrees clockwise.
            SDL_RenderCopyExF(renderer, texture, nullptr, &target, quad.angle, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        }
        // Back to the whole window before the UI, whose positions are in window pixels.
        SDL_RenderSetViewport(renderer, nullptr);
    }
    // Source and target are the same rectangle, so the UI is copied pixel for pixel to where it
    // was laid out.
    if (uiTexture != nullptr && uiShown.w > 0 && uiShown.h > 0)
        SDL_RenderCopy(renderer, uiTexture, &uiShown, &uiShown);
}

// Decides how much work a frame needs: nothing when idle, drawing alone for a moving world or an
// uncovered window, painting and upload when the UI differs. `laidOut` is moved from when it is
// painted.
void WindowRenderer::Impl::Show(UiDrawList* laidOut, bool exposed) {
    const SDL_Rect area = GameArea();
    Camera::SetScreenSize({static_cast<float>(area.w), static_cast<float>(area.h)});
    // A camera comes or goes only with a change of the model.
    WorldDrawList frameWorld;
    if (laidOut != nullptr || paintedOverWorld) {
        frameWorld = WorldDrawList::Build({static_cast<float>(area.w), static_cast<float>(area.h)});
    }
    const bool overWorld = frameWorld.hasCamera;
    // The mode counts as well: the same list must be painted again when a world appears or goes,
    // since the frame's background and its colours differ.
    const bool repaint =
        !painted || (laidOut != nullptr && !(*laidOut == shown)) || paintedOverWorld != overWorld;
    if (repaint) {
        // Null here means that only the mode changed, and the old list is painted once more.
        if (laidOut != nullptr) shown = std::move(*laidOut);
        painter.Paint(shown, overWorld);
        UploadUi(overWorld);
        painted = true;
        paintedOverWorld = overWorld;
    }
    // An idle screen costs no drawing; the world may move every frame.
    if (!repaint && !overWorld && !exposed) return;
    // Drawing again merely because the window was uncovered is not counted.
    if (repaint || overWorld) ++paintedFrames;
    Compose(frameWorld);
    SDL_RenderPresent(renderer);
    world = std::move(frameWorld);
    // Now and then the textures of sprites that nobody holds any more go.
    if (paintedFrames % 256 == 0) {
        // The map holds raw handles, so each texture is destroyed before its entry goes. Sprites
        // of the last world are still held by its quads and keep theirs.
        std::erase_if(textures, [](auto& entry) {
            if (!entry.second.sprite.expired()) return false;
            SDL_DestroyTexture(entry.second.texture);
            return true;
        });
    }
}

WindowRenderer::WindowRenderer(WindowRendererOptions options) {
    // Checks and claims in one atomic step. The flag stays set on this throw, as it belongs to the
    // other renderer.
    if (windowRendererAlive.exchange(true)) throw std::logic_error("a window renderer already exists");
    // Only a real display: left to itself the video system would fall back
    // to a window in memory that nobody sees (or print the failures of
    // display servers that are not there). SDL_VIDEODRIVER still chooses.
    const std::string chosen = Variable("SDL_VIDEODRIVER");
    if (chosen.empty()) {
        std::string drivers;
        // With both variables set the list is "x11,wayland", which SDL tries from left to right.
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
    // The click that brings the window to the front then also reaches the game or button beneath
    // it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Copied at once, before a later SDL call can replace the message.
        const std::string why = OneLine(SDL_GetError());
        windowRendererAlive = false;
        throw NoDisplayError(base::Format("no display for the window view ({0})", why));
    }
    if (SDL_GetNumVideoDisplays() < 1) {
        // Balances the successful start above, since the destructor will not run.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowRendererAlive = false;
        throw NoDisplayError("no display for the window view (the video system lists none)");
    }
    try {
        // Can throw, for instance when the painter finds no font; the handler then undoes the
        // video system and the claim.
        _impl = std::make_unique<Impl>(std::move(options));
    } catch (...) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowRendererAlive = false;
        throw;
    }
}

WindowRenderer::~WindowRenderer() {
    // First, because its destructor still calls SDL. The flag is cleared last, so that a new
    // renderer cannot start while this one shuts down.
    _impl.reset();
    // The camera's screen size is shared beyond this object and would otherwise keep the closed
    // window's measures.
    Camera::SetScreenSize({0, 0});
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    windowRendererAlive = false;
}

// One frame. The order matters: open the window, collect events, take the snapshot, let the
// selection follow it, lay out, then handle the events against that layout.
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
            // Only asks the engine to quit; the event goes no further and the rest of the frame
            // runs as usual.
            RequestQuit();
            continue;
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_RESTORED)) {
            // The window's contents may be lost, so even an idle screen has to be drawn again.
            exposed = true;
        }
        events.push_back(event);
    }

    // The screen is laid out again only after a change: of the UI model, of
    // the window's size, or by input (pointer looks, presses, keys).
    const std::pair<int, int> pixels = impl.WindowPixels();
    // Any event leads to a new layout, and so does the first frame, as nothing is painted yet.
    if (impl.painted && events.empty() && UiModel::revision() == impl.laidOutRevision &&
        pixels == impl.laidOutPixels) {
        impl.Show(nullptr, exposed);
        return;
    }
    // The screen is the current canvas scaler's (the launcher's, then the
    // game scene's): a game screen of another size fills the window anew.
    impl.screen = UiLayout::ScreenSize();
    UiSnapshot snapshot = UiSnapshot::Take();
    impl.selection.Follow(snapshot);
    UiDrawList list = impl.Layout(snapshot);
    for (const SDL_Event& input : events) {
        if (Engine* engine = Engine::Current()) {
            // The game hears of each event before the buttons do. The dialog state comes from the
            // latest snapshot, so a press that follows the closing of a dialog in the same batch
            // reaches the game.
            ForwardWindowEvent(input, impl.GameArea(), !snapshot.dialogs.empty(), engine->input());
        }
        if (!impl.HandleInput(input, list, snapshot)) continue;
        // The press may have closed a dialog or changed the screen.
        snapshot = UiSnapshot::Take();
        // Pointers in the old snapshot and list may be stale after a press, so the following
        // events are tested against the new screen.
        impl.selection.Follow(snapshot);
        list = impl.Layout(snapshot);
    }
    // Pointer moves and presses change only fields of Impl; one layout after the batch brings
    // their looks in, instead of one for each event.
    if (!events.empty()) list = impl.Layout(snapshot);
    // Read after the events, so that changes made by the presses count as laid out.
    impl.laidOutRevision = UiModel::revision();
    impl.laidOutPixels = pixels;
    ++impl.laidOutFrames;
    impl.Show(&list, exposed);
}

// Takes every waiting event off the queue, and those that do not ask to quit are lost to a later
// Render(). Q and Escape count as quitting here. False while no window is open.
bool WindowRenderer::QuitRequested() {
    if (_impl->window == nullptr) return false;
    bool quit = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        quit = quit || event.type == SDL_QUIT ||
               (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) ||
               (event.type == SDL_KEYDOWN &&
                (event.key.keysym.sym == SDLK_q || event.key.keysym.sym == SDLK_ESCAPE));
    }
    return quit;
}

// Without a world the painter's frame is the whole picture and is copied; with one the picture
// exists only in the renderer. Empty before the first frame.
RgbaImage WindowRenderer::LastFrame() const {
    Impl& impl = *_impl;
    if (!impl.painted) return RgbaImage();
    if (!impl.paintedOverWorld) return impl.painter.Frame();
    // Drawn again from what the last frame showed, then read back.
    impl.Compose(impl.world);
    const auto [width, height] = impl.WindowPixels();
    RgbaImage image(width, height);
    // SDL does not promise the drawn contents after presenting, which is why the frame was
    // composed again before this read.
    if (SDL_RenderReadPixels(impl.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.bytes().data(),
                             width * 4) != 0) {
        throw std::runtime_error(
            base::Format("cannot read the window's frame: {0}", OneLine(SDL_GetError())));
    }
    return image;
}

void WindowRenderer::SaveScreenshot(const std::string& path) const {
    // LastFrame() would return an empty image here, so the missing frame is reported instead.
    if (!_impl->painted) throw std::runtime_error(base::Format("no frame was drawn to write to {0}", path));
    LastFrame().WritePng(path);
}

const std::vector<AnsweredDialog>& WindowRenderer::answered() const {
    return _impl->selection.answered();
}

// Zero by zero until the window is open.
std::pair<int, int> WindowRenderer::size() const {
    if (_impl->window == nullptr) return {0, 0};
    return _impl->WindowPixels();
}

// SDL gives no window the id 0, so it can stand for no window.
uint32_t WindowRenderer::windowId() const {
    return _impl->window == nullptr ? 0 : SDL_GetWindowID(_impl->window);
}

int64_t WindowRenderer::paintedFrames() const {
    return _impl->paintedFrames;
}

// Grows only when Render() lays out, so comparing it with paintedFrames() shows layouts that
// needed no painting.
int64_t WindowRenderer::laidOutFrames() const {
    return _impl->laidOutFrames;
}

}  // namespace rovane::engine
