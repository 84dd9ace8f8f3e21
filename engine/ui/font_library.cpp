/*
 * Measures and draws single lines of UTF-8 text with SDL_ttf, using several font files as
 * fallbacks for one another. Runs() cuts a text into stretches that share a font; Width() adds up
 * their widths, and Render() draws each and joins them on a common baseline. Fonts are opened once
 * per pixel size and kept, while rendered lines stay cached only as long as they are used.
 * EndFrame() has to be called once per frame after drawing, as it drops the lines that frame did
 * not ask for.
 */
#include "engine/ui/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"

namespace rovane::engine {

namespace {

constexpr int MAX_PIXELS = 512;

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

struct FontLibrary::Impl {
    // Order is preference: OwnerOf() takes the first file that has a glyph. The list must not
    // change once fonts are open, because the indices in owner and the vectors in sized refer to
    // it.
    std::vector<std::string> files;
    // Per pixel size, one font per file.
    std::map<int, std::vector<TTF_Font*>> sized;
    // Which file has a code point (index into files).
    std::unordered_map<char32_t, size_t> owner;
    struct Line {
        SurfacePtr surface;
        // The frame number of the last Render() call that returned this line.
        uint64_t usedIn = 0;
    };
    std::unordered_map<std::string, Line> lines;
    uint64_t frame = 1;

    ~Impl() {
        // Fonts must be closed while SDL_ttf is still running, so TTF_Quit() comes last. This also
        // cleans up when the FontLibrary constructor throws after creating the Impl.
        lines.clear();
        for (auto& [pixels, fonts] : sized) {
            for (TTF_Font* font : fonts) TTF_CloseFont(font);
        }
        TTF_Quit();
    }

    // Returns one open font per file, in the order of files, so an index from OwnerOf() fits every
    // size. The reference stays valid when other sizes are added, since std::map does not move its
    // elements.
    const std::vector<TTF_Font*>& Fonts(int pixels) {
        pixels = std::clamp(pixels, 1, MAX_PIXELS);
        auto found = sized.find(pixels);
        if (found != sized.end()) return found->second;
        std::vector<TTF_Font*> fonts;
        for (const std::string& file : files) {
            TTF_Font* font = TTF_OpenFontIndex(file.c_str(), pixels, 0);
            if (font == nullptr) {
                // Nothing has been stored for this size yet, so the fonts opened so far would leak
                // if they were not closed here.
                for (TTF_Font* opened : fonts) TTF_CloseFont(opened);
                throw std::runtime_error(base::Format("cannot open the font {0}: {1}", file, TTF_GetError()));
            }
            fonts.push_back(font);
        }
        return sized.emplace(pixels, std::move(fonts)).first->second;
    }

    size_t OwnerOf(char32_t c, const std::vector<TTF_Font*>& fonts) {
        auto found = owner.find(c);
        if (found != owner.end()) return found->second;
        // A code point that no font provides falls to the first font. That result is remembered
        // too, so the fonts are not searched again for it.
        size_t index = 0;
        for (size_t i = 0; i < fonts.size(); ++i) {
            if (TTF_GlyphIsProvided32(fonts[i], static_cast<Uint32>(c)) != 0) {
                index = i;
                break;
            }
        }
        owner.emplace(c, index);
        return index;
    }

    // The text cut into runs of one font each.
    std::vector<std::pair<size_t, std::string>> Runs(std::string_view text,
                                                     const std::vector<TTF_Font*>& fonts) {
        std::vector<std::pair<size_t, std::string>> runs;
        for (size_t i = 0; i < text.size();) {
            auto [c, length] = base::NextCodePoint(text, i);
            const size_t font = fonts.size() > 1 ? OwnerOf(c, fonts) : 0;
            // A new run starts only when the font changes: two letters from font 0, a sign from
            // font 1 and another letter from font 0 make three runs.
            if (runs.empty() || runs.back().first != font) runs.emplace_back(font, std::string());
            runs.back().second.append(text.substr(i, length));
            i += length;
        }
        return runs;
    }
};

std::vector<std::string> FontLibrary::DefaultFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}

FontLibrary::FontLibrary(const std::vector<std::string>& files) : _impl(std::make_unique<Impl>()) {
    if (TTF_Init() != 0)
        throw std::runtime_error(base::Format("cannot start the font renderer: {0}", TTF_GetError()));
    for (const std::string& file : files) {
        // Missing files are skipped, so one existing file is enough.
        if (base::FileExists(file)) _impl->files.push_back(file);
    }
    if (_impl->files.empty()) {
        std::string names;
        for (const std::string& file : files) names += (names.empty() ? "" : ", ") + file;
        throw std::runtime_error(base::Format("no font found (looked for {0})", names));
    }
    // Opening one size now makes an unreadable font fail in the constructor instead of at the
    // first draw.
    _impl->Fonts(16);
}

FontLibrary::~FontLibrary() = default;

const std::vector<std::string>& FontLibrary::files() const {
    return _impl->files;
}

int FontLibrary::Width(std::string_view text, int pixels) {
    const std::vector<TTF_Font*>& fonts = _impl->Fonts(pixels);
    int width = 0;
    for (const auto& [font, run] : _impl->Runs(text, fonts)) {
        int w = 0;
        int h = 0;
        // A run that cannot be measured adds no width, just as Render() leaves out a run it cannot
        // draw.
        if (TTF_SizeUTF8(fonts[font], run.c_str(), &w, &h) == 0) width += w;
    }
    return width;
}

int FontLibrary::LineHeight(int pixels) {
    return TTF_FontLineSkip(_impl->Fonts(pixels).front());
}

// Returns null for empty text or when nothing could be drawn. The surface belongs to the cache:
// callers must not free it, and must ask again each frame, because EndFrame() may release it.
SDL_Surface* FontLibrary::Render(std::string_view text, int pixels, Rgba color) {
    if (text.empty()) return nullptr;
    // Clamping before the key is built lets sizes 512 and 600 share one cached line.
    pixels = std::clamp(pixels, 1, MAX_PIXELS);
    std::string key(text);
    // The separators keep text and size apart; without them "A1" at size 2 and "A" at size 12
    // would start with the same characters.
    key += base::Format("\x1f{0}\x1f{1},{2},{3},{4}", pixels, color.r, color.g, color.b, color.a);
    auto found = _impl->lines.find(key);
    if (found != _impl->lines.end()) {
        found->second.usedIn = _impl->frame;
        return found->second.surface.get();
    }

    const std::vector<TTF_Font*>& fonts = _impl->Fonts(pixels);
    const SDL_Color ink{color.r, color.g, color.b, color.a};
    std::vector<std::pair<size_t, SurfacePtr>> parts;
    int width = 0;
    int ascent = 0;
    int height = TTF_FontHeight(fonts.front());
    for (const auto& [font, run] : _impl->Runs(text, fonts)) {
        SurfacePtr part(TTF_RenderUTF8_Blended(fonts[font], run.c_str(), ink));
        if (!part) continue;
        width += part->w;
        ascent = std::max(ascent, TTF_FontAscent(fonts[font]));
        parts.emplace_back(font, std::move(part));
    }
    if (parts.empty()) return nullptr;
    SurfacePtr line;
    if (parts.size() == 1) {
        line = std::move(parts.front().second);
    } else {
        // Runs of other fonts meet on the tallest ascent's baseline.
        for (const auto& [font, part] : parts) {
            // With ascents 15 and 12 and part heights 19 and 18, the second part starts at y = 3
            // and the line becomes max(19, 3 + 18) = 21 high.
            height = std::max(height, ascent - TTF_FontAscent(fonts[font]) + part->h);
        }
        line.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!line) return nullptr;
        // The background has the text's colour at zero alpha, so it is invisible and brings no
        // other colour to the glyph edges.
        SDL_FillRect(line.get(), nullptr, SDL_MapRGBA(line->format, color.r, color.g, color.b, 0));
        int x = 0;
        for (const auto& [font, part] : parts) {
            // Without blending, the blit copies the glyphs' alpha as it is; blending onto the
            // transparent line would alter the result.
            SDL_SetSurfaceBlendMode(part.get(), SDL_BLENDMODE_NONE);
            SDL_Rect at{x, ascent - TTF_FontAscent(fonts[font]), part->w, part->h};
            SDL_BlitSurface(part.get(), nullptr, line.get(), &at);
            x += part->w;
        }
        // The finished line is to be blended when the caller draws it.
        SDL_SetSurfaceBlendMode(line.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_Surface* result = line.get();
    _impl->lines[key] = Impl::Line{std::move(line), _impl->frame};
    return result;
}

void FontLibrary::EndFrame() {
    const uint64_t frame = _impl->frame;
    // A line last used in frame 5 survives the end of frame 5 and is freed at the end of frame 6
    // if nothing asked for it again.
    std::erase_if(_impl->lines, [frame](const auto& entry) { return entry.second.usedIn != frame; });
    ++_impl->frame;
}

}  // namespace rovane::engine
