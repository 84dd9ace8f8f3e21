/*
 * Paints a draw list in software into one SDL surface that is kept between frames. Paint makes or
 * reuses the surface, clears it and goes through the items in list order, so later ones cover
 * earlier ones. Plain areas go through Fill, which blends pixels itself; sprites and text are
 * blitted by SDL under a clip rectangle that is reset afterwards. The private helpers use the
 * surface without a check, so they may run only once Paint has made it. Pictures of sprites are
 * cached between frames.
 */
#include "engine/ui/ui_painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/utf8.h"
#include "engine/rendering/sprite.h"

namespace rovane::engine {

namespace {

// Pixel edges of a rectangle: each edge rounded to the nearest pixel, so
// that two rectangles that meet share an edge without a gap or overlap.
SDL_Rect Pixels(const PixelRect& rect) {
    // Rounding the edges, not the width, is what makes neighbours meet: x 10.4 with width 5.3 ends
    // at 15.7 and covers pixels 10 to 16, and a neighbour starting at 15.7 begins at 16.
    const int left = static_cast<int>(std::lround(rect.x));
    const int top = static_cast<int>(std::lround(rect.y));
    const int right = static_cast<int>(std::lround(rect.right()));
    const int bottom = static_cast<int>(std::lround(rect.bottom()));
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Gives an all-zero rectangle when the two do not meet, so callers need to test only the width and
// height.
SDL_Rect Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect result{0, 0, 0, 0};
    if (SDL_IntersectRect(&a, &b, &result) == SDL_FALSE) return {0, 0, 0, 0};
    return result;
}

// Linear in all four channels, alpha included: t 0 gives a, t 1 gives b.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The middle anchors answer false here and in Lower, which leaves the centred position in
// PaintText.
bool Upper(TextAnchor anchor) {
    return anchor == TextAnchor::UpperLeft || anchor == TextAnchor::UpperCenter ||
           anchor == TextAnchor::UpperRight;
}
bool Lower(TextAnchor anchor) {
    return anchor == TextAnchor::LowerLeft || anchor == TextAnchor::LowerCenter ||
           anchor == TextAnchor::LowerRight;
}
// As with Upper and Lower, the centre anchors answer false to both Left and Right.
bool Left(TextAnchor anchor) {
    return anchor == TextAnchor::UpperLeft || anchor == TextAnchor::MiddleLeft ||
           anchor == TextAnchor::LowerLeft;
}
bool Right(TextAnchor anchor) {
    return anchor == TextAnchor::UpperRight || anchor == TextAnchor::MiddleRight ||
           anchor == TextAnchor::LowerRight;
}

}  // namespace

// A null font library is replaced by a default one, so the other methods use _fonts without a
// check.
UiPainter::UiPainter(UiTheme theme, std::unique_ptr<FontLibrary> fonts)
    : _theme(theme), _fonts(fonts ? std::move(fonts) : std::make_unique<FontLibrary>()) {}

UiPainter::~UiPainter() {
    // The cache holds raw surface pointers, so they must be freed by hand, here and wherever an
    // entry is dropped.
    for (auto& [sprite, cached] : _sprites) SDL_FreeSurface(cached.surface);
    if (_frame != nullptr) SDL_FreeSurface(_frame);
}

void UiPainter::PaintSprite(const UiDrawItem& item) {
    // The pictures of sprites that nobody holds any more go first.
    std::erase_if(_sprites, [](auto& entry) {
        if (!entry.second.sprite.expired()) return false;
        SDL_FreeSurface(entry.second.surface);
        return true;
    });
    SDL_Surface* picture = nullptr;
    auto found = _sprites.find(item.sprite.get());
    // The key is only an address, which a new sprite may get after an old one is gone, so the
    // cached weak reference must also lead to this very sprite.
    if (found != _sprites.end() && found->second.sprite.lock() == item.sprite) {
        picture = found->second.surface;
    } else {
        if (found != _sprites.end()) {
            SDL_FreeSurface(found->second.surface);
            _sprites.erase(found);
        }
        const RgbaImage& pixels = item.sprite->pixels();
        picture =
            SDL_CreateRGBSurfaceWithFormat(0, pixels.width(), pixels.height(), 32, SDL_PIXELFORMAT_RGBA32);
        // Nothing has been cached yet, so the next paint of this sprite tries again.
        if (picture == nullptr) return;
        // Copied row by row because the surface's pitch may be larger than width * 4, while the
        // image's rows are packed.
        for (int y = 0; y < pixels.height(); ++y) {
            std::memcpy(
                static_cast<uint8_t*>(picture->pixels) + y * picture->pitch,
                pixels.bytes().data() + static_cast<size_t>(y) * static_cast<size_t>(pixels.width()) * 4,
                static_cast<size_t>(pixels.width()) * 4);
        }
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_BLEND);
        _sprites[item.sprite.get()] = {item.sprite, picture};
    }
    const SDL_Rect frame{0, 0, _frame->w, _frame->h};
    SDL_Rect clip = Overlap(Pixels(item.clip), frame);
    SDL_Rect target = Pixels(item.rect);
    if (clip.w <= 0 || clip.h <= 0 || target.w <= 0 || target.h <= 0) return;
    const Rgba tint = ToRgba(item.color);
    // The tint is stored on the cached surface, which several items may share, so it is set again
    // before each blit.
    SDL_SetSurfaceColorMod(picture, tint.r, tint.g, tint.b);
    SDL_SetSurfaceAlphaMod(picture, tint.a);
    // Clipping through the surface keeps the target whole. Cutting the target itself would squeeze
    // the full picture into the visible part.
    SDL_SetClipRect(_frame, &clip);
    SDL_BlitScaled(picture, nullptr, _frame, &target);
    // SDL_FillRect obeys the clip rectangle too, so one left behind would cut off later items.
    SDL_SetClipRect(_frame, nullptr);
}

// Derives the look from the button's own colour or the theme's. A channel of 0.5 becomes 0.59 when
// hovered and 0.325 when pressed; the alpha stays, because the colour mixed in carries the same
// one.
Color UiPainter::FaceColor(const UiTheme& theme, ButtonLook look, bool tinted, Color base) {
    const Color face = tinted ? base : theme.button;
    switch (look) {
        case ButtonLook::Normal:
            return face;
        case ButtonLook::Hovered:
            return Mix(face, {1, 1, 1, face.a}, 0.18f);
        case ButtonLook::Pressed:
            return Mix(face, {0, 0, 0, face.a}, 0.35f);
        case ButtonLook::Disabled: {
            // Disabled moves 70 per cent of the way to a grey of the same mean and half the alpha,
            // so an alpha of 1 becomes 0.65.
            const float grey = (face.r + face.g + face.b) / 3;
            return Mix(face, {grey, grey, grey, face.a * 0.5f}, 0.7f);
        }
    }
    return face;
}

void UiPainter::Paint(const UiDrawList& list, bool overWorld) {
    // An empty view still gets a surface of one pixel.
    const int width = std::max(list.width, 1);
    const int height = std::max(list.height, 1);
    if (_frame == nullptr || _frame->w != width || _frame->h != height) {
        // The new surface is made before the old one is freed, so a failure throws with the
        // previous frame intact.
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (frame == nullptr) throw std::runtime_error(std::string("cannot make a frame: ") + SDL_GetError());
        if (_frame != nullptr) SDL_FreeSurface(_frame);
        _frame = frame;
        SDL_SetSurfaceBlendMode(_frame, SDL_BLENDMODE_NONE);
    }
    const PixelRect all{0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (overWorld) {
        // All bits zero means fully transparent, so whatever lies beneath the frame shows wherever
        // nothing is painted.
        SDL_FillRect(_frame, nullptr, 0);
    } else {
        // The background's alpha is forced to 1, which gives later blends an opaque base.
        Fill(all, all, {_theme.background.r, _theme.background.g, _theme.background.b, 1});
    }
    for (const UiDrawItem& item : list.items) {
        switch (item.kind) {
            case UiDrawItem::Kind::Fill:
                // A sprite without pixels falls back to the plain colour.
                if (item.sprite != nullptr && !item.sprite->pixels().empty()) {
                    PaintSprite(item);
                } else {
                    Fill(item.rect, item.clip, item.color);
                }
                break;
            case UiDrawItem::Kind::Button:
                Fill(item.rect, item.clip, FaceColor(_theme, item.look, item.tinted, item.color));
                if (item.focused) Outline(item.rect, item.clip, _theme.focus, _theme.focusWidth);
                break;
            case UiDrawItem::Kind::Slider: {
                Fill(item.rect, item.clip, _theme.track);
                PixelRect filled = item.rect;
                // A value of 0.25 fills 50 pixels of a bar 200 wide.
                filled.width = item.rect.width * std::clamp(item.value, 0.0f, 1.0f);
                Fill(filled, item.clip, _theme.fill);
                break;
            }
            case UiDrawItem::Kind::Text:
                PaintText(item);
                break;
            case UiDrawItem::Kind::Shade:
                Fill(item.rect, item.clip, _theme.shade);
                break;
        }
    }
    SDL_SetClipRect(_frame, nullptr);
    _fonts->EndFrame();
}

void UiPainter::Fill(const PixelRect& rect, const PixelRect& clip, const Color& color) {
    const SDL_Rect frame{0, 0, _frame->w, _frame->h};
    // Cutting to the frame as well keeps the pixel loop below inside the surface's memory.
    const SDL_Rect area = Overlap(Overlap(Pixels(rect), Pixels(clip)), frame);
    if (area.w <= 0 || area.h <= 0) return;
    const Rgba ink = ToRgba(color);
    if (ink.a == 0) return;
    // An opaque colour needs nothing of the old pixel and skips the blend.
    if (ink.a == 255) {
        SDL_FillRect(_frame, &area, SDL_MapRGBA(_frame->format, ink.r, ink.g, ink.b, 255));
        return;
    }
    // Blending by the colour's alpha over the frame (opaque, or
    // premultiplied over a world).
    const uint32_t alpha = ink.a;
    // Adding 127 before the division rounds to the nearest value. With alpha 128, keep is 127: an
    // opaque pixel gets 128 + 127 = 255 and stays opaque, while over an empty pixel a channel of
    // 200 is stored as 100 with alpha 128, that is, premultiplied.
    const uint32_t keep = 255 - alpha;
    for (int y = area.y; y < area.y + area.h; ++y) {
        // The pitch counts bytes, so the row is found through a byte pointer before the cast to
        // whole pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(_frame->pixels) + y * _frame->pitch);
        for (int x = area.x; x < area.x + area.w; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t a = alpha + (((pixel >> 24) & 0xFF) * keep + 127) / 255;
            const uint32_t r = (((pixel >> 16) & 0xFF) * keep + ink.r * alpha + 127) / 255;
            const uint32_t g = (((pixel >> 8) & 0xFF) * keep + ink.g * alpha + 127) / 255;
            const uint32_t b = ((pixel & 0xFF) * keep + ink.b * alpha + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// Four strips laid inside the edges: width 2 on a 100 x 30 rectangle gives two of 100 x 2 and two
// of 2 x 30.
void UiPainter::Outline(const PixelRect& rect, const PixelRect& clip, const Color& color, int width) {
    const auto w = static_cast<float>(width);
    Fill({rect.x, rect.y, rect.width, w}, clip, color);
    Fill({rect.x, rect.bottom() - w, rect.width, w}, clip, color);
    Fill({rect.x, rect.y, w, rect.height}, clip, color);
    Fill({rect.right() - w, rect.y, w, rect.height}, clip, color);
}

// Splits at line breaks, then wraps each paragraph to the width. If four equally wide characters
// fit, "abcdefghi jk" becomes "abcd", "efgh" and "i jk".
std::vector<std::string> UiPainter::Lines(const std::string& text, int pixels, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The "<=" lets an empty text or a trailing line break still yield a last, empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view paragraph(text.data() + start, end - start);
        // Greedy: as many words as fit; a word wider than the line is cut
        // between characters.
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t wordEnd = paragraph.find(' ', i);
            if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
            const std::string_view word = paragraph.substr(i, wordEnd - i);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // Repeated spaces give empty words. At the start of a line they add nothing; after a
            // word they put the extra space back.
            if (_fonts->Width(candidate, pixels) <= width || (line.empty() && word.empty())) {
                line = std::move(candidate);
            } else if (!line.empty() && _fonts->Width(word, pixels) <= width) {
                // The space at the break is dropped, as the new line starts with the word itself.
                lines.push_back(std::move(line));
                line = std::string(word);
            } else {
                if (!line.empty()) {
                    lines.push_back(std::move(line));
                    // A moved-from string has no specified content, so it is cleared before
                    // characters are added.
                    line.clear();
                }
                for (size_t k = 0; k < word.size();) {
                    const size_t length = base::NextCodePoint(word, k).second;
                    std::string longer = line + std::string(word.substr(k, length));
                    // A line takes at least one character even if that is wider than the width, so
                    // no empty lines are pushed here.
                    if (!line.empty() && _fonts->Width(longer, pixels) > width) {
                        lines.push_back(std::move(line));
                        line = std::string(word.substr(k, length));
                    } else {
                        line = std::move(longer);
                    }
                    k += length;
                }
            }
            i = wordEnd + 1;
        }
        // Also pushes the empty line of an empty paragraph, which keeps blank lines in the text.
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

void UiPainter::PaintText(const UiDrawItem& item) {
    const int pixels = static_cast<int>(std::lround(item.fontPixels));
    if (pixels < 1 || item.text.empty()) return;
    const SDL_Rect rect = Pixels(item.rect);
    std::vector<std::string> lines = Lines(item.text, pixels, std::max(rect.w, 1));
    const int lineHeight = std::max(_fonts->LineHeight(pixels), 1);
    // Only whole lines are kept, but at least one, even in a rectangle lower than a line. Height
    // 50 with line height 20 keeps two.
    const size_t fit = std::max<size_t>(1, static_cast<size_t>(std::max(rect.h, 0) / lineHeight));
    if (lines.size() > fit) lines.resize(fit);
    const int block = static_cast<int>(lines.size()) * lineHeight;
    // Centred unless the anchor says otherwise: a block of 40 in a height of 50 starts 5 down, at
    // 0 for an upper anchor and at 10 for a lower one.
    int top = rect.y + (rect.h - block) / 2;
    if (Upper(item.alignment)) top = rect.y;
    if (Lower(item.alignment)) top = rect.y + rect.h - block;

    const SDL_Rect frame{0, 0, _frame->w, _frame->h};
    SDL_Rect clip = Overlap(Pixels(item.clip), frame);
    if (clip.w <= 0 || clip.h <= 0) return;
    SDL_SetClipRect(_frame, &clip);
    const Rgba ink = ToRgba(item.color);
    for (size_t i = 0; i < lines.size(); ++i) {
        SDL_Surface* line = _fonts->Render(lines[i], pixels, ink);
        // A line without a surface is skipped but keeps its row, since the position comes from the
        // index.
        if (line == nullptr) continue;
        int left = rect.x + (rect.w - line->w) / 2;
        if (Left(item.alignment)) left = rect.x;
        if (Right(item.alignment)) left = rect.x + rect.w - line->w;
        SDL_Rect at{left, top + static_cast<int>(i) * lineHeight, line->w, line->h};
        SDL_BlitSurface(line, nullptr, _frame, &at);
    }
    SDL_SetClipRect(_frame, nullptr);
}

RgbaImage UiPainter::Frame() const {
    // Before the first Paint there is no surface, and the image is empty.
    if (_frame == nullptr) return {};
    RgbaImage image(_frame->w, _frame->h);
    // Converts the pixel format while copying, from the surface's pitch to packed rows of width *
    // 4 bytes.
    SDL_ConvertPixels(_frame->w, _frame->h, _frame->format->format, _frame->pixels, _frame->pitch,
                      SDL_PIXELFORMAT_RGBA32, image.bytes().data(), _frame->w * 4);
    return image;
}

// Null before the first Paint. The painter keeps ownership, and a Paint with another size frees
// this surface, so fetch it again after each Paint.
SDL_Surface* UiPainter::surface() const {
    return _frame;
}

}  // namespace rovane::engine
