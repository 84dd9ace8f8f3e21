// Painting draw lists into pixels, checked by what the pixels must show:
// fills and their blending, a slider's fill width, where a text's letters
// land for each alignment, wrapping and clipping, the fallback font for
// characters the main font lacks, the buttons' looks and focus outline, the
// shade, and the PNG file of a frame.
#include "engine/ui/ui_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/files.h"
#include "engine/rendering/sprite.h"
#include "tests/support/picture_checks.h"

namespace rovane::engine {

namespace {

using engine::Color;
using engine::PixelRect;
using engine::Rgba;
using engine::TextAnchor;
using engine::ToRgba;
using engine::UiDrawItem;
using engine::UiDrawList;
using rovane::test_support::Close;
using rovane::test_support::Ink;

// The expected positions in the tests are written for this frame size. A change here means working
// them out again, for example the clip test's bands above and below row 200.
constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;
// The default clip: the whole frame, so an item is cut only where a test passes a narrower one.
const PixelRect ALL{0, 0, WIDTH, HEIGHT};

UiDrawItem Item(UiDrawItem::Kind kind, PixelRect rect, PixelRect clip = ALL) {
    UiDrawItem item;
    item.kind = kind;
    item.rect = rect;
    item.clip = clip;
    return item;
}

// The colour is left at the item's default; tests that check a text's colour set it afterwards.
UiDrawItem Label(const std::string& text, PixelRect rect, TextAnchor alignment = TextAnchor::MiddleCenter,
                 float pixels = 20, PixelRect clip = ALL) {
    UiDrawItem item = Item(UiDrawItem::Kind::Text, rect, clip);
    item.text = text;
    item.fontPixels = pixels;
    item.alignment = alignment;
    return item;
}

// The list carries the frame's size, and the painted frame takes it over, as the fill test checks.
UiDrawList List(std::vector<UiDrawItem> items) {
    UiDrawList list;
    list.width = WIDTH;
    list.height = HEIGHT;
    list.items = std::move(items);
    return list;
}

// One painter serves all paints of a test. The loops count on Paint starting again from the
// background: in the alignment test, letters left from an earlier case would widen the measured
// box. Expected colours come from this painter's theme, so the tests hold when theme colours
// change, as long as these stay distinguishable.
class UiPainterTest : public ::testing::Test {
  protected:
    // Returns the frame as a value of its own, so a test can keep it while it goes on painting.
    engine::RgbaImage Paint(std::vector<UiDrawItem> items) {
        painter.Paint(List(std::move(items)));
        return painter.Frame();
    }
    // The colour of a pixel nothing was painted on. Ink is measured against it.
    Rgba Paper() const { return ToRgba(painter.theme().background); }

    engine::UiPainter painter;
};

// An image's sprite is stretched over its rectangle and tinted; its
// transparent pixels leave what is beneath; over a world the frame keeps the
// rest transparent and its colours premultiplied.
TEST_F(UiPainterTest, AnImagesSpriteIsStretchedTintedAndSeeThrough) {
    // Two pixels side by side: white on the left, fully transparent on the right. Stretched over
    // 80 pixels from x = 100, the white one covers columns 100 to 139 and the transparent one 140
    // to 179, so 139 and 141 lie on either side of the seam.
    engine::RgbaImage pixels(2, 1, {0, 0, 0, 0});
    pixels.Set(0, 0, {255, 255, 255, 255});
    auto sprite = std::make_shared<engine::Sprite>("Assets/UI/Half.png", std::move(pixels));
    UiDrawItem image = Item(UiDrawItem::Kind::Fill, {100, 100, 80, 40});
    // The tint multiplies the sprite's colours: white times green gives pure green.
    image.color = {0, 1, 0, 1};
    image.sprite = sprite;
    const engine::RgbaImage frame = Paint({image});
    EXPECT_TRUE(Close(frame.At(101, 101), {0, 255, 0, 255})) << frame.At(101, 101);
    EXPECT_TRUE(Close(frame.At(139, 139), {0, 255, 0, 255})) << frame.At(139, 139);
    EXPECT_TRUE(Close(frame.At(141, 120), Paper())) << "the sprite's transparent half" << frame.At(141, 120);
    EXPECT_TRUE(Close(frame.At(99, 120), Paper())) << frame.At(99, 120);

    UiDrawItem glass = Item(UiDrawItem::Kind::Fill, {0, 0, 10, 10});
    glass.color = {1, 0, 0, 0.5f};
    // With true the list is painted over a world: pixels without paint keep alpha 0 and do not
    // take the theme's background.
    painter.Paint(List({image, glass}), true);
    const engine::RgbaImage over = painter.Frame();
    EXPECT_EQ(over.At(120, 120), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(over.At(160, 120).a, 0) << "nothing painted: the world shows";
    EXPECT_EQ(over.At(300, 200).a, 0);
    // Half of 255 rounds to 128, for the alpha and for the red that was multiplied by it.
    // Unmultiplied red would read 255 here.
    EXPECT_EQ(over.At(5, 5), (Rgba{128, 0, 0, 128})) << "half red, premultiplied";
}

TEST_F(UiPainterTest, FillsCoverTheirRectangleAndBlendByTheirAlpha) {
    UiDrawItem red = Item(UiDrawItem::Kind::Fill, {10, 20, 100, 50});
    red.color = {1, 0, 0, 1};
    // Red covers columns 10 to 109 and rows 20 to 69, blue columns 60 to 159 and rows 40 to 89.
    // The points (59, 69) and (109, 39) are red pixels just left of and just above the overlap,
    // (80, 60) is inside it, and (150, 80) is blue over background alone.
    UiDrawItem halfBlue = Item(UiDrawItem::Kind::Fill, {60, 40, 100, 50});
    halfBlue.color = {0, 0, 1, 0.5f};
    const engine::RgbaImage frame = Paint({red, halfBlue});

    ASSERT_EQ(frame.width(), WIDTH);
    ASSERT_EQ(frame.height(), HEIGHT);
    EXPECT_EQ(frame.At(0, 0), Paper());
    EXPECT_EQ(frame.At(10, 20), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(59, 69), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(109, 39), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(frame.At(110, 20), Paper()) << "the right edge is outside";
    EXPECT_EQ(frame.At(10, 70), Paper()) << "the bottom edge is outside";
    // Half blue over red, and over the background.
    EXPECT_TRUE(Close(frame.At(80, 60), {128, 0, 128, 255}, 1))
        << rovane::test_support::Distance(frame.At(80, 60), {128, 0, 128});
    EXPECT_TRUE(Close(frame.At(150, 80), rovane::test_support::Over(Paper(), {0, 0, 255, 128}), 1));
}

TEST_F(UiPainterTest, ASliderIsFilledFromItsLeftEdgeToItsValue) {
    const Rgba fill = ToRgba(painter.theme().fill);
    const Rgba track = ToRgba(painter.theme().track);
    for (float value : {0.0f, 0.013f, 0.25f, 0.5f, 0.777f, 1.0f}) {
        // 360 pixels wide, so one pixel is 1/360 of the range: 0.25 fills 90 pixels and 0.013
        // about 4.7, which the tolerance of one pixel allows to round either way.
        UiDrawItem bar = Item(UiDrawItem::Kind::Slider, {20, 100, 360, 12});
        bar.value = value;
        const engine::RgbaImage frame = Paint({bar});
        const int filled = rovane::test_support::RunLength(frame, 20, 106, fill);
        EXPECT_NEAR(filled, value * 360, 1.0) << value;
        // Fill and track together must give exactly 360, so there is no gap or blended column
        // between them. At 0 the fill run is empty, at 1 the track run is.
        EXPECT_EQ(filled + rovane::test_support::RunLength(frame, 20 + filled, 106, track), 360) << value;
        EXPECT_EQ(frame.At(19, 106), Paper());
        EXPECT_EQ(frame.At(380, 106), Paper());
    }
}

TEST_F(UiPainterTest, TextsSitInTheirRectangleAsTheirAlignmentSays) {
    // Covers columns 40 to 359 and rows 50 to 249, with its centre at (200, 150); the bounds below
    // are derived from these numbers.
    const PixelRect rect{40, 50, 320, 200};
    struct Case {
        TextAnchor alignment;
        char horizontal;  // l, c, r
        char vertical;    // u, m, d
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 'l', 'u'},    {TextAnchor::UpperCenter, 'c', 'u'},
        {TextAnchor::UpperRight, 'r', 'u'},   {TextAnchor::MiddleLeft, 'l', 'm'},
        {TextAnchor::MiddleCenter, 'c', 'm'}, {TextAnchor::MiddleRight, 'r', 'm'},
        {TextAnchor::LowerLeft, 'l', 'd'},    {TextAnchor::LowerCenter, 'c', 'd'},
        {TextAnchor::LowerRight, 'r', 'd'},
    };
    for (const Case& c : cases) {
        const engine::RgbaImage frame = Paint({Label("Update complete", rect, c.alignment, 24)});
        const rovane::test_support::Box ink = Ink(frame, 0, 0, WIDTH, HEIGHT, Paper());
        // The edges of an empty box mean nothing, so the case ends here if no letter was painted.
        ASSERT_FALSE(ink.empty()) << int(c.alignment);
        EXPECT_GE(ink.left, 40);
        EXPECT_LE(ink.right, 359);
        EXPECT_GE(ink.top, 50);
        EXPECT_LE(ink.bottom, 249);
        // Letters are a little narrower and lower than the line's box.
        if (c.horizontal == 'l') {
            EXPECT_LE(ink.left, 40 + 4) << int(c.alignment);
        }
        if (c.horizontal == 'r') {
            EXPECT_GE(ink.right, 359 - 4) << int(c.alignment);
        }
        if (c.horizontal == 'c') {
            EXPECT_NEAR(ink.centreX(), 200, 3) << int(c.alignment);
        }
        if (c.vertical == 'u') {
            EXPECT_LE(ink.top, 50 + 12) << int(c.alignment);
        }
        if (c.vertical == 'd') {
            EXPECT_GE(ink.bottom, 249 - 12) << int(c.alignment);
        }
        if (c.vertical == 'm') {
            // The vertical tolerance is wider than the horizontal one because the line's box is
            // centred, not the ink, and letters do not fill that box evenly.
            EXPECT_NEAR(ink.centreY(), 150, 6) << int(c.alignment);
        }
        EXPECT_GT(ink.width(), 120) << "15 letters at 24 pixels";
        // Two lines of 24 pixels would be higher than this, so the text has stayed on one line.
        EXPECT_LT(ink.height(), 30);
    }
}

TEST_F(UiPainterTest, TextsInTheirColourAtTheirSize) {
    UiDrawItem small = Label("Version", {0, 0, 200, 100}, TextAnchor::MiddleCenter, 12);
    small.color = {1, 0.5f, 0, 1};
    // Each text has a half of the frame to itself, so their ink can be measured separately. The
    // width should grow with the font size, 36 / 12 = 3; the tolerance allows for letters set to
    // whole pixels.
    UiDrawItem large = Label("Version", {200, 0, 200, 100}, TextAnchor::MiddleCenter, 36);
    const engine::RgbaImage frame = Paint({small, large});
    const rovane::test_support::Box smallInk = Ink(frame, 0, 0, 200, 100, Paper());
    const rovane::test_support::Box largeInk = Ink(frame, 200, 0, 400, 100, Paper());
    EXPECT_NEAR(double(largeInk.width()) / smallInk.width(), 3.0, 0.4);
    // The strongest pixel of the small text is its colour.
    int best = 1000;
    // Letter edges are blended with the background, so most pixels are a mixture. The search looks
    // for the one closest to the pure colour, in which 0.5 becomes 128. The starting value lies
    // far above the limit, so finding nothing fails too.
    for (int y = smallInk.top; y <= smallInk.bottom; ++y) {
        for (int x = smallInk.left; x <= smallInk.right; ++x)
            best = std::min(best, rovane::test_support::Distance(frame.At(x, y), {255, 128, 0}));
    }
    EXPECT_LE(best, 8);
}

TEST_F(UiPainterTest, LongTextsWrapAtBlanksAndLinesThatDoNotFitAreLeftOut) {
    const std::string text = "Failed to obtain the server version. Please check the network and try again.";
    const std::vector<std::string> lines = painter.Lines(text, 20, 200);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(painter.fonts().Width(line, 20), 200) << line;
        EXPECT_NE(line.front(), ' ') << line;
        // A line loses the blank it was broken at, and this puts one back. The joined text equals
        // the original only if no word was cut, lost or repeated.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text) << "broken at blanks only";
    // A word wider than the line is cut between its letters.
    const std::vector<std::string> cut = painter.Lines("Supercalifragilistic", 20, 60);
    EXPECT_GE(cut.size(), 3u);
    // A line feed breaks the line although both words would fit into 300 pixels.
    EXPECT_EQ(painter.Lines("one\ntwo", 20, 300), (std::vector<std::string>{"one", "two"}));

    const int lineHeight = painter.fonts().LineHeight(20);
    struct Case {
        float height;
        size_t lines;
    };
    // Room for ten lines shows the whole text, room for two shows two. A height of 4 is less than
    // one line, yet the first line is still painted.
    for (const Case& c :
         {Case{float(lineHeight * 10), lines.size()}, Case{float(lineHeight * 2), 2}, Case{4, 1}}) {
        const engine::RgbaImage frame = Paint({Label(text, {100, 10, 200, c.height}, TextAnchor::UpperLeft)});
        const rovane::test_support::Box ink = Ink(frame, 0, 0, WIDTH, HEIGHT, Paper());
        // Each line adds one line height below the first line's letters.
        EXPECT_NEAR(ink.bottom - ink.top, (c.lines - 1) * lineHeight + 16, 6) << c.height;
    }
}

TEST_F(UiPainterTest, NothingIsPaintedOutsideTheClip) {
    // The fill covers the frame but may show only in columns 100 to 149 and rows 100 to 139.
    UiDrawItem fill = Item(UiDrawItem::Kind::Fill, {0, 0, 400, 300}, {100, 100, 50, 40});
    fill.color = {0, 1, 0, 1};
    // The text is centred over 400 pixels and much wider than its clip of 100, so it is cut on
    // both sides. It lies below row 200, where the fill's clip does not reach, so the two
    // measurements do not mix.
    UiDrawItem text = Label("Made with Rovane: launcher, hot-fix host and services", {0, 200, 400, 60},
                            TextAnchor::MiddleCenter, 20, {150, 0, 100, 300});
    const engine::RgbaImage frame = Paint({fill, text});
    const rovane::test_support::Box green = Ink(frame, 0, 0, WIDTH, 200, Paper());
    EXPECT_EQ(green.left, 100);
    EXPECT_EQ(green.right, 149);
    EXPECT_EQ(green.top, 100);
    EXPECT_EQ(green.bottom, 139);
    const rovane::test_support::Box letters = Ink(frame, 0, 200, WIDTH, HEIGHT, Paper());
    ASSERT_FALSE(letters.empty());
    EXPECT_GE(letters.left, 150);
    EXPECT_LE(letters.right, 249);
}

TEST_F(UiPainterTest, CharactersTheMainFontLacksComeFromTheFallbackFont) {
    ASSERT_GE(painter.fonts().files().size(), 2u) << "the fallback font is missing (scripts/packages.txt)";
    // The same painter but for its fonts: only the first file is loaded, so a difference between
    // the two frames comes from the fallback font.
    engine::UiPainter mainOnly(
        {}, std::make_unique<engine::FontLibrary>(std::vector<std::string>{painter.fonts().files().front()}));
    // The second literal is split because a hexadecimal escape takes in as many digits as follow
    // it; unsplit, the 6 of "638KB/s" would become part of the last escape.
    for (const char* text : {"速度",
                             "speed\xEF\xBC\x9A"
                             "638KB/s"}) {
        const UiDrawList list = List({Label(text, {0, 0, WIDTH, HEIGHT}, TextAnchor::MiddleCenter, 40)});
        painter.Paint(list);
        mainOnly.Paint(list);
        const engine::RgbaImage withFallback = painter.Frame();
        const engine::RgbaImage without = mainOnly.Frame();
        EXPECT_FALSE(Ink(withFallback, 0, 0, WIDTH, HEIGHT, Paper()).empty()) << text;
        EXPECT_NE(withFallback.bytes(), without.bytes()) << text << ": the main font's missing-glyph boxes";
    }
}

TEST_F(UiPainterTest, ButtonsShowTheirLookAndTheFocusOutline) {
    const engine::UiTheme& theme = painter.theme();
    // Collects the faces painted so far, so that each look is compared with the ones before it and
    // all four must be distinguishable.
    std::vector<Rgba> faces;
    for (engine::ButtonLook look : {engine::ButtonLook::Normal, engine::ButtonLook::Hovered,
                                    engine::ButtonLook::Pressed, engine::ButtonLook::Disabled}) {
        UiDrawItem button = Item(UiDrawItem::Kind::Button, {100, 100, 200, 60});
        button.look = look;
        const engine::RgbaImage frame = Paint({button});
        // The middle of the button, well away from where a focus outline would run.
        const Rgba face = frame.At(200, 130);
        // The expected face is laid over the background first, so the check also holds for a face
        // colour that is partly transparent.
        EXPECT_TRUE(Close(
            face,
            rovane::test_support::Over(Paper(), ToRgba(engine::UiPainter::FaceColor(theme, look, false, {}))),
            1));
        for (const Rgba& other : faces)
            EXPECT_GT(rovane::test_support::Distance(face, other), 10) << int(look);
        faces.push_back(face);
    }
    EXPECT_EQ(faces[0], ToRgba(theme.button));

    UiDrawItem tinted = Item(UiDrawItem::Kind::Button, {100, 100, 200, 60});
    // With the tint on, the item's own colour replaces the theme's face colour.
    tinted.tinted = true;
    tinted.color = {0.8f, 0.2f, 0.2f, 1};
    tinted.focused = true;
    const engine::RgbaImage frame = Paint({tinted});
    EXPECT_EQ(frame.At(200, 130), ToRgba(tinted.color));
    EXPECT_EQ(frame.At(100, 130), ToRgba(theme.focus)) << "the outline on the left edge";
    EXPECT_EQ(frame.At(200, 159), ToRgba(theme.focus)) << "and on the bottom edge";
    // The outline takes focusWidth pixels inward from column 100, so this is the first column of
    // the face again.
    EXPECT_EQ(frame.At(100 + theme.focusWidth, 130), ToRgba(tinted.color));
}

TEST_F(UiPainterTest, TheShadeDarkensWhatWasPaintedBeforeIt) {
    UiDrawItem white = Item(UiDrawItem::Kind::Fill, {0, 0, 200, 300});
    // Items are painted in list order, so the shade must come last to cover the fill. The fill
    // takes the left 200 columns only, which leaves bare background on the right to compare; its
    // default colour is expected to be white.
    const engine::RgbaImage frame = Paint({white, Item(UiDrawItem::Kind::Shade, ALL)});
    const Rgba shade = ToRgba(painter.theme().shade);
    EXPECT_TRUE(Close(frame.At(10, 10), rovane::test_support::Over({255, 255, 255, 255}, shade), 1));
    EXPECT_TRUE(Close(frame.At(300, 10), rovane::test_support::Over(Paper(), shade), 1));
}

TEST_F(UiPainterTest, AFrameIsWrittenAsAPngFileThatReadsBackTheSame) {
    base::TemporaryFolder folder{"rovane-painter-test"};
    UiDrawItem fill = Item(UiDrawItem::Kind::Fill, {0, 0, 10, 10});
    // Three different channel values, 0.2, 0.4 and 0.6 times 255 giving 51, 102 and 153, so that
    // swapped channels would be noticed when the file is read back.
    fill.color = {0.2f, 0.4f, 0.6f, 1};
    painter.Paint(List({fill, Label("Rovane", {0, 100, 400, 100})}));
    const engine::RgbaImage frame = painter.Frame();
    const std::string path = folder.Path() + "/frame.png";
    frame.WritePng(path);

    const std::optional<std::string> bytes = base::ReadFile(path);
    ASSERT_TRUE(bytes);
    // The eight signature bytes that begin a PNG file.
    EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const engine::RgbaImage read = engine::RgbaImage::ReadPng(path);
    EXPECT_EQ(read.width(), WIDTH);
    EXPECT_EQ(read.height(), HEIGHT);
    EXPECT_EQ(read.bytes(), frame.bytes());
    EXPECT_EQ(read.At(5, 5), (Rgba{51, 102, 153, 255})) << "channels in their order";

    EXPECT_THROW(frame.WritePng(folder.Path() + "/missing/folder/frame.png"), std::runtime_error);
    base::WriteFileAtomic(folder.Path() + "/not.png", "GIF89a");
    // Written out by hand because the message is checked as well: the error must name the file.
    // Reaching ADD_FAILURE means that no exception came.
    try {
        engine::RgbaImage::ReadPng(folder.Path() + "/not.png");
        ADD_FAILURE() << "read a file that is no PNG";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("not.png"), std::string::npos) << error.what();
    }
    // An image made without a size has no pixels, and writing it is an error rather than an empty
    // file.
    EXPECT_THROW(engine::RgbaImage().WritePng(folder.Path() + "/empty.png"), std::runtime_error);
}

}  // namespace

}  // namespace rovane::engine
