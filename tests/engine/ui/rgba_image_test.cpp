// A picture's PNG bytes made in memory decode to the same pixels, the
// transparent ones included; an empty picture has no PNG form.
#include "engine/ui/rgba_image.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rovane::engine {

namespace {

using engine::Rgba;
using engine::RgbaImage;

TEST(RgbaImageTest, EncodedPngBytesDecodeToTheSamePixels) {
    RgbaImage picture(3, 2, Rgba{0, 0, 0, 0});
    picture.Set(0, 0, {255, 0, 0, 255});
    picture.Set(2, 0, {10, 20, 30, 128});
    picture.Set(1, 1, {250, 200, 40, 255});
    const std::string bytes = picture.EncodePng();
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    const RgbaImage decoded = RgbaImage::DecodePng(bytes);
    ASSERT_EQ(decoded.width(), 3);
    ASSERT_EQ(decoded.height(), 2);
    EXPECT_EQ(decoded.bytes(), picture.bytes());
    EXPECT_EQ(picture.EncodePng(), bytes) << "the same picture, the same bytes";
}

TEST(RgbaImageTest, AnEmptyPictureHasNoPng) {
    EXPECT_THROW(RgbaImage().EncodePng(), std::runtime_error);
}

}  // namespace

}  // namespace rovane::engine
