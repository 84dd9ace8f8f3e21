// Paints a frame's draw list into pixels in memory: the theme's background
// (or nothing, over a world that a view draws beneath), then each item in
// order, clipped to its clip rectangle. Images fill their rectangle with their
// colour (blending by its alpha) or their sprite stretched over it, tinted; a
// slider is its track with the fill from the left edge to its value; a button
// is its face in the colour of its look (the theme's, or its Image's tinted),
// with a focus outline; a text is broken into lines at blanks to fit its
// rectangle's width and placed in it by its alignment (lines that do not fit
// its height are left out, except the first); a shade darkens everything
// painted before it.
//
// Needs no display (SDL surfaces and fonts only): a window view presents the
// frame, tests and benchmarks read it. Owns its fonts and the frame. Main
// thread only.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/math/color.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rgba_image.h"
#include "engine/ui/ui_draw_list.h"

struct SDL_Surface;

namespace rovane::engine {
class Sprite;
}  // namespace rovane::engine

namespace rovane::engine {

struct UiTheme {
    Color background{0.10f, 0.12f, 0.16f, 1};
    Color track{0.24f, 0.27f, 0.33f, 1};
    Color fill{0.22f, 0.62f, 0.95f, 1};
    Color button{0.20f, 0.42f, 0.78f, 1};
    Color focus{0.95f, 0.80f, 0.30f, 1};
    Color shade{0, 0, 0, 0.55f};
    // Width of the focus outline, in pixels.
    int focusWidth = 3;
};

class UiPainter {
  public:
    // Opens the fonts (FontLibrary throws when there is none).
    explicit UiPainter(UiTheme theme = {}, std::unique_ptr<FontLibrary> fonts = nullptr);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Paints `list` into a frame of the list's size (made anew when the size
    // changes). Over the world the frame starts transparent instead of the
    // theme's background, and holds colours premultiplied by their alpha
    // (what the world shows through is left for the view to blend).
    void Paint(const UiDrawList& list, bool overWorld = false);
    // A copy of the last painted frame; empty before the first.
    RgbaImage Frame() const;
    // The frame as a surface (ARGB, 32 bits); null before the first.
    SDL_Surface* surface() const;

    const UiTheme& theme() const { return _theme; }
    FontLibrary& fonts() { return *_fonts; }
    // The face colour of a button in `look`: the theme's button colour or
    // the Image's `base` when `tinted`, lighter when hovered, darker when
    // pressed, greyed and faded when disabled.
    static Color FaceColor(const UiTheme& theme, ButtonLook look, bool tinted, Color base);
    // `text` broken into the lines that Paint writes in a rectangle `width`
    // pixels wide at font size `pixels`.
    std::vector<std::string> Lines(const std::string& text, int pixels, int width);

  private:
    void Fill(const PixelRect& rect, const PixelRect& clip, const Color& color);
    void Outline(const PixelRect& rect, const PixelRect& clip, const Color& color, int width);
    void PaintText(const UiDrawItem& item);
    void PaintSprite(const UiDrawItem& item);

    struct SpriteSurface {
        std::weak_ptr<Sprite> sprite;
        SDL_Surface* surface = nullptr;
    };

    UiTheme _theme;
    std::unique_ptr<FontLibrary> _fonts;
    SDL_Surface* _frame = nullptr;
    std::unordered_map<const Sprite*, SpriteSurface> _sprites;
};

}  // namespace rovane::engine
