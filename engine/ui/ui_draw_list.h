// What a drawing view paints for one frame of the UI model: the items in
// painting order (later ones over earlier ones), each with its rectangle in
// pixels of the view (y grows downwards) and the part of the view it may
// touch (the scroll viewports it lies in). Made by UiLayout from the model,
// painted by UiPainter; two lists that compare equal paint the same picture,
// which lets a view skip a frame that shows nothing new. The Button pointers
// are valid for the frame the list was made in only. Plain values; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/ui/text.h"

namespace rovane::engine {

class Button;
class Sprite;

struct PixelRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool empty() const { return !(width > 0) || !(height > 0); }
    bool Contains(float px, float py) const { return px >= x && px < right() && py >= y && py < bottom(); }
    // The overlap of both (empty when they do not meet).
    PixelRect Intersect(const PixelRect& other) const;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A button's look: how it responds to the pointer now.
enum class ButtonLook { Normal, Hovered, Pressed, Disabled };

struct UiDrawItem {
    enum class Kind {
        Fill,    // an Image: `color` over `rect`, or `sprite` stretched over it tinted by `color`
        Button,  // a button's face: `look`, `focused`, `color` when `tinted`
        Slider,  // a bar: its track over `rect`, filled from the left to `value`
        Text,    // `text` in `rect`, `fontPixels` high, placed by `alignment`
        Shade,   // the dimming of everything beneath a modal dialog
    };
    Kind kind = Kind::Fill;
    PixelRect rect;
    PixelRect clip;
    Color color;
    std::string text;
    float fontPixels = 0;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float value = 0;
    ButtonLook look = ButtonLook::Normal;
    bool focused = false;
    // Button: an Image on the button's object gives its colour.
    bool tinted = false;
    // Button: whether a press reaches it now (it is pressable and not below
    // a shown dialog).
    bool reachable = false;
    Button* button = nullptr;
    std::shared_ptr<Sprite> sprite;

    friend bool operator==(const UiDrawItem&, const UiDrawItem&) = default;
};

struct UiDrawList {
    int width = 0;
    int height = 0;
    // View pixels per canvas unit.
    float scale = 1;
    std::vector<UiDrawItem> items;

    // The reachable button under a point, the one painted last; null when none.
    Button* ButtonAt(float x, float y) const;
    friend bool operator==(const UiDrawList&, const UiDrawList&) = default;
};

}  // namespace rovane::engine
