/*
 * Keeps pixels in one byte array and converts them to PNG bytes and back through libpng. Encoding
 * uses the row-by-row writer, which leaves by longjmp on an error, so that part is confined to
 * Encode() and its callbacks; decoding uses the simplified reader, which reports by return value.
 * Both helpers return false with a text, which the RgbaImage methods turn into std::runtime_error,
 * with the path added where a file is involved.
 */
#include "engine/ui/rgba_image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/files.h"
#include "base/format.h"

namespace rovane::engine {

namespace {

uint8_t Channel(float value) {
    if (std::isnan(value)) return 0;
    // Rounds to the nearest step, halves upwards: 0.5 becomes 127.5 and then 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// libpng reports errors through a callback that must not return; the
// callbacks keep the text and the calls below unwind with longjmp, within
// the C code only, before any C++ object with a destructor is made there.
struct PngErrors {
    char text[256] = "";
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    // Copied, and cut to 255 characters if longer, because the jump abandons the stack frames the
    // message may live in.
    if (errors != nullptr) std::snprintf(errors->text, sizeof errors->text, "%s", message);
    png_longjmp(png, 1);
}

// Given to libpng so that its default handler does not print warnings to stderr.
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    // An exception must not pass through libpng's C frames, so it is caught and turned into a
    // flag. png_error() jumps away, so it is called after the catch block has been left properly.
    bool failed = false;
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

// The bytes are already in the string, so there is nothing to flush; without this function libpng
// would use its default, which takes the io pointer for a FILE.
extern "C" void FlushPngBytes(png_structp) {}

// Encodes into `out`; false with `errors` filled on failure.
bool Encode(int width, int height, const uint8_t* pixels, std::string& out, PngErrors& errors) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in the libpng calls below comes back here with a nonzero value. `png` and `info`
    // are set before this point and not changed until they are destroyed, so both are still valid
    // for the clean-up.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendPngBytes, FlushPngBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    // `pixels` must hold width * height * 4 bytes with no padding between rows; the casts make the
    // offset a size_t product, not an int one.
    for (int y = 0; y < height; ++y) {
        png_write_row(
            png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Decodes `bytes` with libpng's simplified reader into RGBA.
bool Decode(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& pixels,
            std::string& error) {
    png_image image;
    // The simplified reader requires a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The format has to be chosen first, since PNG_IMAGE_SIZE is computed from it: 4 bytes a pixel
    // for RGBA.
    pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, the layout At() and Set() index.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace

Rgba ToRgba(const Color& color) {
    return {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

RgbaImage::RgbaImage(int width, int height, Rgba fill)
    : _width(std::max(width, 0)), _height(std::max(height, 0)) {
    // A negative side was raised to 0 above, which gives an empty picture without bytes.
    _bytes.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    for (size_t i = 0; i < _bytes.size(); i += 4) {
        _bytes[i] = fill.r;
        _bytes[i + 1] = fill.g;
        _bytes[i + 2] = fill.b;
        _bytes[i + 3] = fill.a;
    }
}

Rgba RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range(
            base::Format("pixel ({0}, {1}) outside a {2} x {3} picture", x, y, _width, _height));
    }
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    return {_bytes[at], _bytes[at + 1], _bytes[at + 2], _bytes[at + 3]};
}

void RgbaImage::Set(int x, int y, Rgba value) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range(
            base::Format("pixel ({0}, {1}) outside a {2} x {3} picture", x, y, _width, _height));
    }
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4;
    _bytes[at] = value.r;
    _bytes[at + 1] = value.g;
    _bytes[at + 2] = value.b;
    _bytes[at + 3] = value.a;
}

std::string RgbaImage::EncodePng() const {
    if (empty()) throw std::runtime_error("cannot encode an empty picture as PNG");
    std::string encoded;
    PngErrors errors;
    if (!Encode(_width, _height, _bytes.data(), encoded, errors)) {
        throw std::runtime_error(base::Format("cannot encode a picture as PNG: {0}", errors.text));
    }
    return encoded;
}

void RgbaImage::WritePng(const std::string& path) const {
    if (empty()) throw std::runtime_error(base::Format("cannot write {0}: the picture is empty", path));
    std::string encoded;
    try {
        // Encoding is finished before the file is touched, so a failure here leaves what is at
        // `path` as it was.
        encoded = EncodePng();
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(base::Format("cannot write {0}: {1}", path, error.what()));
    }
    base::WriteFileAtomic(path, encoded);
}

RgbaImage RgbaImage::ReadPng(const std::string& path) {
    std::optional<std::string> bytes = base::ReadFile(path);
    if (!bytes) throw std::runtime_error(base::Format("cannot read {0}", path));
    try {
        return DecodePng(*bytes);
    } catch (const std::runtime_error& error) {
        // DecodePng()'s message begins with "no readable PNG", so the joined text reads "a.png is
        // no readable PNG: ..."; the two wordings depend on each other.
        throw std::runtime_error(base::Format("{0} is {1}", path, error.what()));
    }
}

RgbaImage RgbaImage::DecodePng(const std::string& bytes) {
    RgbaImage image;
    std::string error;
    if (!Decode(bytes, image._width, image._height, image._bytes, error)) {
        throw std::runtime_error(base::Format("no readable PNG: {0}", error));
    }
    return image;
}

}  // namespace rovane::engine
