// The fonts a drawing view writes its texts with: a main font and fallbacks
// for the characters it lacks (full-width punctuation, Chinese), each opened
// at the pixel sizes asked for, and the lines of text already rendered, kept
// from one painted frame to the next. A character goes to the first font
// that has it (the main font when none has it); a line is measured and
// rendered run by run, on one baseline.
//
// Owned by its painter; the surfaces it returns stay owned by the library
// and valid until the next EndFrame(). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rgba_image.h"

struct SDL_Surface;

namespace rovane::engine {

class FontLibrary {
  public:
    // The font files a Debian system has from the set-up's packages, main
    // font first.
    static std::vector<std::string> DefaultFiles();

    // Opens the files of `files` that exist, in order. Throws
    // std::runtime_error when none can be opened.
    explicit FontLibrary(const std::vector<std::string>& files = DefaultFiles());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The files opened, main font first.
    const std::vector<std::string>& files() const;
    // The width of `text` on one line, in pixels, at a font size of `pixels`.
    int Width(std::string_view text, int pixels);
    // The distance from one line's top to the next.
    int LineHeight(int pixels);
    // `text` on one line, anti-aliased with alpha, in `color`; null for an
    // empty text.
    SDL_Surface* Render(std::string_view text, int pixels, Rgba color);
    // Forgets the rendered lines that were not asked for since the last call.
    void EndFrame();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace rovane::engine
