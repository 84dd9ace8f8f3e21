/*
 * Draws each picture by painting filled shapes in order onto a transparent image and encoding the
 * result as PNG. The picture functions each create their own Painter, which turns a shape into a
 * test on pixel centres and runs it over the whole image. Order matters: outlines come first and
 * smaller shapes on top of them, so swapping two calls changes the picture.
 */
#include "tools/build/sprite_pictures.h"

#include <cmath>

#include "engine/ui/rgba_image.h"

namespace rovane::tools {

namespace {

using engine::Rgba;

// Paints shapes in picture coordinates: x to the right, y downwards, one
// unit a pixel; a pixel is painted when its centre is inside the shape.
class Painter {
  public:
    explicit Painter(int width, int height) : _image(width, height, Rgba{0, 0, 0, 0}) {}

    // Comparing squared distances avoids a square root; a centre exactly on the radius counts as
    // inside.
    void Circle(float cx, float cy, float radius, Rgba colour) {
        Each([&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; },
             colour);
    }
    void Box(float left, float top, float right, float bottom, Rgba colour) {
        // The right and bottom edges are excluded, so boxes that share an edge share no pixel:
        // left 8 and right 14 paint columns 8 to 13.
        Each([&](float x, float y) { return x >= left && x < right && y >= top && y < bottom; }, colour);
    }
    std::string Png() const { return _image.EncodePng(); }

  private:
    // Visits only pixels of the image, so the parts of a shape beyond the border are simply cut
    // off. The half added to both coordinates moves the test from the pixel's corner to its
    // centre.
    template <typename Inside>
    void Each(Inside inside, Rgba colour) {
        for (int y = 0; y < _image.height(); ++y) {
            for (int x = 0; x < _image.width(); ++x) {
                if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                    _image.Set(x, y, colour);
            }
        }
    }

    engine::RgbaImage _image;
};

const Rgba OUTLINE{40, 30, 50, 255};
const Rgba WHITE{255, 255, 255, 255};

// A round character of `body` colour looking right, on a 32 x 32 picture.
std::string Character(Rgba body, Rgba feet) {
    Painter paint(32, 32);
    // The feet come before the body so that the body covers their inner upper parts. Each inner
    // box is one pixel smaller on every side, which leaves a one pixel outline.
    paint.Box(8, 25, 14, 31, OUTLINE);
    paint.Box(19, 25, 25, 31, OUTLINE);
    paint.Box(9, 26, 13, 30, feet);
    paint.Box(20, 26, 24, 30, feet);
    paint.Circle(16, 15, 13, OUTLINE);
    // A radius of 11.5 inside one of 13 leaves an outline 1.5 pixels wide.
    paint.Circle(16, 15, 11.5f, body);
    paint.Circle(12, 10, 3, Rgba{255, 255, 255, 90});
    paint.Circle(14, 13, 3.5f, WHITE);
    paint.Circle(22, 13, 3.5f, WHITE);
    // Both pupils sit 1.5 pixels to the right of their eye's centre (14 to 15.5, 22 to 23.5),
    // which makes the character look right.
    paint.Circle(15.5f, 13.5f, 1.7f, OUTLINE);
    paint.Circle(23.5f, 13.5f, 1.7f, OUTLINE);
    paint.Box(15, 20, 24, 22, OUTLINE);
    return paint.Png();
}

}  // namespace

std::string SpritePictures::Runner() {
    return Character({232, 72, 60, 255}, {250, 200, 60, 255});
}

std::string SpritePictures::Player() {
    return Character({60, 130, 230, 255}, {240, 240, 240, 255});
}

std::string SpritePictures::Coin() {
    Painter paint(32, 32);
    paint.Circle(16, 16, 15, Rgba{176, 120, 20, 255});
    paint.Circle(16, 16, 12.5f, Rgba{250, 196, 40, 255});
    paint.Circle(16, 16, 8, Rgba{236, 168, 30, 255});
    paint.Box(14, 10, 18, 22, Rgba{255, 226, 110, 255});
    paint.Circle(11, 10, 3, Rgba{255, 245, 200, 255});
    return paint.Png();
}

std::string SpritePictures::Goal() {
    Painter paint(32, 64);
    // The pole reaches row 64, the lower edge, so the picture stands on the ground without a gap.
    paint.Box(6, 4, 10, 64, Rgba{92, 64, 44, 255});
    paint.Circle(8, 4, 3.5f, Rgba{250, 210, 60, 255});
    // A chequered flag to the right of the pole's top.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            // Neighbouring squares differ by one in row or column, so the parity alternates. The 4
            // pixel squares start where the pole ends, at x 10, and reach x 30 and y 22.
            const Rgba colour = (row + column) % 2 == 0 ? Rgba{30, 30, 40, 255} : WHITE;
            paint.Box(10.0f + 4.0f * column, 6.0f + 4.0f * row, 14.0f + 4.0f * column, 10.0f + 4.0f * row,
                      colour);
        }
    }
    return paint.Png();
}

std::string SpritePictures::Cloud() {
    Painter paint(64, 32);
    const Rgba cloud{255, 255, 255, 230};
    paint.Circle(20, 19, 10, cloud);
    paint.Circle(34, 13, 12, cloud);
    paint.Circle(48, 19, 10, cloud);
    // The box ends at y 29, as do the two outer circles (19 + 10), which gives the cloud a flat
    // underside.
    paint.Box(14, 19, 52, 29, cloud);
    return paint.Png();
}

}  // namespace rovane::tools
