// A picture in memory, 8-bit red, green, blue and alpha per pixel, rows from
// the top, and its PNG file form: what a drawing view keeps of its last frame
// and writes as a screenshot. A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/color.h"

namespace rovane::engine {

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// A colour's channels rounded to 8 bits (clamped to 0..1 first).
Rgba ToRgba(const Color& color);

class RgbaImage {
  public:
    RgbaImage() = default;
    // Every pixel `fill`.
    RgbaImage(int width, int height, Rgba fill = {});

    int width() const { return _width; }
    int height() const { return _height; }
    bool empty() const { return _width == 0 || _height == 0; }
    // Throws std::out_of_range outside the picture.
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba value);
    // The rows, top first, 4 bytes a pixel.
    const std::vector<uint8_t>& bytes() const { return _bytes; }
    std::vector<uint8_t>& bytes() { return _bytes; }

    // Writes the PNG file (8-bit RGBA) in place of `path` at once (a
    // temporary file renamed). Throws std::runtime_error naming the path.
    void WritePng(const std::string& path) const;
    // The PNG file's bytes (8-bit RGBA), for content made in memory. Throws
    // std::runtime_error when the picture is empty or cannot be encoded.
    std::string EncodePng() const;
    // Reads a PNG file of any colour type as RGBA. Throws std::runtime_error
    // naming the path when it is unreadable or no PNG.
    static RgbaImage ReadPng(const std::string& path);
    // Decodes PNG file bytes as RGBA. Throws std::runtime_error saying why
    // when they are no readable PNG.
    static RgbaImage DecodePng(const std::string& bytes);

  private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _bytes;
};

}  // namespace rovane::engine
