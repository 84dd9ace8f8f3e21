// Laying the UI model out for a drawing view: rectangles from anchors,
// pivots, positions, sizes and scales (each expected rectangle worked out by
// hand), the screen scaled to fit and centred, painting order (canvases,
// dialogs on top with the shade beneath), what is left out, scroll viewport
// clipping, and which buttons a press can reach.
#include "engine/ui/ui_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::PixelRect;
using engine::RectTransform;
using engine::SceneObject;
using engine::UiDrawItem;
using engine::UiLayout;
using engine::Vector2;

// These tests build small scenes of UI objects, have UiLayout::Build turn them into a flat draw
// list, and check that list's rectangles, order, clips and button hits. The scene measures in
// units with y upwards from the bottom left, while the list is in view pixels with y downwards
// from the top left, so the expected numbers are flipped and scaled. The list does not follow
// later changes to the scene, so a test builds again after changing something. Helpers attach one
// component each to an object, and Names() reduces a list to its painting order.
class UiLayoutTest : public engine::test::EngineTest {
  protected:
    // Anchors and pivot keep their defaults here. Later tests count on those being the middle:
    // position (0, 0) with size 100 x 50 on an 800 x 600 screen covers 350..450 across and
    // 275..325 up.
    static RectTransform* Rect(SceneObject* object, Vector2 position, Vector2 size) {
        auto* rect = object->AddComponent<RectTransform>();
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        return rect;
    }
    static engine::Image* Fill(SceneObject* object, engine::Color color = {}) {
        auto* image = object->AddComponent<engine::Image>();
        image->color = color;
        return image;
    }
    static std::vector<std::string> Names(const engine::UiDrawList& list) {
        std::vector<std::string> names;
        for (const UiDrawItem& item : list.items) {
            // The shade is recognised by its kind and other items by their text. An item without
            // text, such as a fill, shows up as "?", so an unexpected one still breaks a
            // comparison of names.
            names.push_back(item.kind == UiDrawItem::Kind::Shade ? "shade"
                            : item.text.empty()                  ? "?"
                                                                 : item.text);
        }
        return names;
    }
    static engine::Text* Label(SceneObject* object, const std::string& text) {
        auto* label = object->AddComponent<engine::Text>();
        label->text = text;
        return label;
    }
};

::testing::AssertionResult Near(const PixelRect& actual, const PixelRect& expected) {
    const float tolerance = 1e-3f;
    // The tolerance is absolute, in view pixels, and applies to each of the four numbers alone. A
    // NaN makes its comparison false and so counts as a mismatch.
    if (std::abs(actual.x - expected.x) < tolerance && std::abs(actual.y - expected.y) < tolerance &&
        std::abs(actual.width - expected.width) < tolerance &&
        std::abs(actual.height - expected.height) < tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.width << ", " << actual.height
           << ") instead of (" << expected.x << ", " << expected.y << ", " << expected.width << ", "
           << expected.height << ")";
}

TEST_F(UiLayoutTest, RectanglesFollowAnchorsPivotsPositionsSizesAndScales) {
    // An 800 x 600 screen in a 400 x 300 view: half a pixel per unit, y downwards.
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size, scale;
        PixelRect expected;
    };
    const Vector2 mid{0.5f, 0.5f};
    const Vector2 one{1, 1};
    // Take "centred": the pivot lands on (400, 300), so the box spans 350..450 and 275..325. At
    // half a pixel per unit, x is 350 * 0.5 = 175 and y is measured from the top edge, (600 - 325)
    // * 0.5 = 137.5. In "stretched with a margin" the anchors span the whole screen and the size
    // is added to that span: 800 - 40 = 760 units, or 380 pixels.
    const Case cases[] = {
        {"centred", mid, mid, mid, {0, 0}, {100, 50}, one, {175, 137.5f, 50, 25}},
        {"moved right and up", mid, mid, mid, {100, 50}, {100, 50}, one, {225, 112.5f, 50, 25}},
        {"stretched with a margin", {0, 0}, {1, 1}, mid, {0, 0}, {-40, -20}, one, {10, 5, 380, 290}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {100, 40}, one, {5, 5, 50, 20}},
        {"bottom right corner", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {60, 30}, one, {360, 275, 30, 15}},
        {"scaled about its pivot", mid, mid, mid, {0, 0}, {100, 50}, {2, 2}, {150, 125, 100, 50}},
        {"pivot at the left edge", mid, mid, {0, 0.5f}, {0, 0}, {100, 50}, one, {200, 137.5f, 50, 25}},
    };
    for (const Case& c : cases) {
        SceneObject* object = SceneObject::Create(c.name);
        auto* rect = Rect(object, c.position, c.size);
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->localScale = {c.scale.x, c.scale.y, 1};
        Fill(object);
        const engine::UiDrawList list = UiLayout::Build({800, 600}, 400, 300);
        ASSERT_EQ(list.items.size(), 1u) << c.name;
        EXPECT_TRUE(Near(list.items[0].rect, c.expected)) << c.name;
        // The object has to go before the next case, because Build lays out the whole scene and
        // the count of one item would no longer hold.
        engine::Object::DestroyImmediate(object);
    }
}

TEST_F(UiLayoutTest, ChildrenAreLaidOutInsideTheirScaledParentAndObjectsWithoutRectsPassTheirParentsOn) {
    SceneObject* parent = SceneObject::Create("Parent");
    Rect(parent, {100, 0}, {200, 200})->localScale = {0.5f, 0.5f, 1};
    // The child's anchors must therefore resolve against Parent's rectangle, with Parent's scale
    // still applied, as if Group were not between them.
    SceneObject* group = SceneObject::Create("Group", parent);  // no rect transform
    SceneObject* child = SceneObject::Create("Child", group);
    Rect(child, {100, 100}, {40, 40});
    auto* label = Label(child, "inside");
    // 20 * 0.5 for the parent * 0.5 for the view gives the 5 pixels expected below.
    label->fontSize = 20;

    // In the view the child's left edge 540 becomes 270, and its top edge 360 becomes (600 - 360)
    // * 0.5 = 120.
    const engine::UiDrawList list = UiLayout::Build({800, 600}, 400, 300);
    ASSERT_EQ(list.items.size(), 1u);
    // The parent's pivot is at (500, 300); the child's (100, 100) from it,
    // halved: (550, 350), 20 units wide: 540..560 and 340..360 in units.
    EXPECT_TRUE(Near(list.items[0].rect, {270, 120, 10, 10}));
    // Font size times the parent's scale times the view's.
    EXPECT_FLOAT_EQ(list.items[0].fontPixels, 5);
}

TEST_F(UiLayoutTest, TheScreenIsScaledToFitTheViewAndCentredInIt) {
    SceneObject* object = SceneObject::Create("Box");
    Rect(object, {0, 0}, {100, 50});
    Fill(object);
    struct Case {
        int width, height;
        float scale;
        PixelRect expected;
    };
    // The smaller of the two ratios wins. For 800 x 300 they are 1 and 0.5, so the screen is drawn
    // 400 x 300 with 200 pixels spare on either side, and the box starts at 200 + 350 * 0.5 = 375.
    // For 400 x 600 the spare 150 pixels lie above and below: 150 + 137.5 = 287.5.
    const Case cases[] = {
        {800, 300, 0.5f, {375, 137.5f, 50, 25}},  // wider: bars left and right
        {400, 600, 0.5f, {175, 287.5f, 50, 25}},  // taller: bars above and below
        {1600, 1200, 2, {700, 550, 200, 100}},
    };
    for (const Case& c : cases) {
        const engine::UiDrawList list = UiLayout::Build({800, 600}, c.width, c.height);
        EXPECT_FLOAT_EQ(list.scale, c.scale) << c.width << "x" << c.height;
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_TRUE(Near(list.items[0].rect, c.expected)) << c.width << "x" << c.height;
    }
}

TEST_F(UiLayoutTest, TheScreenSizeIsTheFirstScalersReferenceResolution) {
    // With no scaler in the scene the defaults apply.
    EXPECT_EQ(UiLayout::ScreenSize(), (Vector2{UiLayout::DEFAULT_WIDTH, UiLayout::DEFAULT_HEIGHT}));
    SceneObject* hidden = SceneObject::Create("Hidden");
    hidden->AddComponent<engine::CanvasScaler>()->referenceResolution = {640, 480};
    // Created first but inactive, this scaler must be passed over, so "first" means the first
    // active one.
    hidden->SetActive(false);
    SceneObject* first = SceneObject::Create("Screen");
    first->AddComponent<engine::CanvasScaler>()->referenceResolution = {1920, 1080};
    SceneObject::Create("Later")->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
    EXPECT_EQ(UiLayout::ScreenSize(), (Vector2{1920, 1080}));
}

TEST_F(UiLayoutTest, CanvasesPaintBySortingOrderAndTheLastShownDialogOnTopOfItsShade) {
    // The objects are created out of painting order on purpose, so creation order alone cannot
    // produce the expected lists.
    SceneObject* overlay = SceneObject::Create("Overlay");
    overlay->AddComponent<engine::Canvas>()->sortingOrder = 5;
    Label(overlay, "overlay");
    SceneObject* second = SceneObject::Create("SecondDialog");
    // Both dialogs share sorting order 100, and SecondDialog is created before FirstDialog. Only
    // the order of the MarkShown calls can then decide which one ends on top.
    second->AddComponent<engine::Canvas>()->sortingOrder = 100;
    auto* secondDialog = second->AddComponent<engine::Dialog>();
    Label(second, "second");
    SceneObject* first = SceneObject::Create("FirstDialog");
    first->AddComponent<engine::Canvas>()->sortingOrder = 100;
    auto* firstDialog = first->AddComponent<engine::Dialog>();
    Label(first, "first");
    SceneObject* screen = SceneObject::Create("Screen");
    screen->AddComponent<engine::Canvas>();
    Label(screen, "screen");
    // An object under no canvas still paints, here along with the canvas of default order and
    // before the one with order 5.
    SceneObject* loose = SceneObject::Create("NoCanvas");
    Label(loose, "loose");

    firstDialog->MarkShown();
    secondDialog->MarkShown();
    EXPECT_EQ(Names(UiLayout::Build({800, 600}, 800, 600)),
              (std::vector<std::string>{"screen", "loose", "overlay", "first", "shade", "second"}));

    // Shown again (a pooled box reused), the first comes on top.
    firstDialog->MarkShown();
    EXPECT_EQ(Names(UiLayout::Build({800, 600}, 800, 600)),
              (std::vector<std::string>{"screen", "loose", "overlay", "second", "shade", "first"}));
}

TEST_F(UiLayoutTest, HiddenObjectsDisabledComponentsAndEmptyTextsAreLeftOut) {
    SceneObject* root = SceneObject::Create("Root");
    Label(root, "shown");
    SceneObject* inactive = SceneObject::Create("Inactive", root);
    Label(inactive, "inactive");
    // This object is active itself; its inactive parent is what hides it.
    SceneObject* below = SceneObject::Create("Below", inactive);
    Label(below, "below an inactive object");
    inactive->SetActive(false);
    Label(SceneObject::Create("Disabled", root), "disabled")->SetEnabled(false);
    Fill(SceneObject::Create("DisabledImage", root))->SetEnabled(false);
    Label(SceneObject::Create("Empty", root), "");

    EXPECT_EQ(Names(UiLayout::Build({800, 600}, 800, 600)), (std::vector<std::string>{"shown"}));
}

TEST_F(UiLayoutTest, OneObjectPaintsItsFaceThenItsSliderThenItsLabels) {
    SceneObject* object = SceneObject::Create("Everything");
    Rect(object, {0, 0}, {200, 40});
    // Label, slider and image are added in the reverse of the expected painting order, so the
    // order must come from the kind of component and not from when it was added.
    Label(object, "caption");
    object->AddComponent<engine::Slider>()->SetValue(0.25f);
    Fill(object, {1, 0, 0, 1});
    const engine::UiDrawList plain = UiLayout::Build({800, 600}, 800, 600);
    ASSERT_EQ(plain.items.size(), 3u);
    EXPECT_EQ(plain.items[0].kind, UiDrawItem::Kind::Fill);
    EXPECT_EQ(plain.items[1].kind, UiDrawItem::Kind::Slider);
    EXPECT_FLOAT_EQ(plain.items[1].value, 0.25f);
    EXPECT_EQ(plain.items[2].kind, UiDrawItem::Kind::Text);

    // With a button the Image tints the button's face instead of filling.
    object->AddComponent<engine::Button>();
    const engine::UiDrawList button = UiLayout::Build({800, 600}, 800, 600);
    // Still three items: the button's face takes the place of the fill and is not painted in
    // addition to it.
    ASSERT_EQ(button.items.size(), 3u);
    EXPECT_EQ(button.items[0].kind, UiDrawItem::Kind::Button);
    EXPECT_TRUE(button.items[0].tinted);
    EXPECT_EQ(button.items[0].color, (engine::Color{1, 0, 0, 1}));
}

TEST_F(UiLayoutTest, ObjectsInsideAScrollViewAreClippedToItsViewport) {
    SceneObject* scroll = SceneObject::Create("Scroll");
    Rect(scroll, {0, 0}, {400, 200});
    auto* view = scroll->AddComponent<engine::ScrollRect>();
    SceneObject* viewport = SceneObject::Create("Viewport", scroll);
    auto* viewportRect = Rect(viewport, {0, 0}, {300, 100});
    SceneObject* content = SceneObject::Create("Content", viewport);
    // The content's centre is 150 units above the viewport's, at (400, 450), so it spans 250..650
    // upwards. In the view that is a top of 600 - 650 = -50 and a bottom of 350, reaching far
    // beyond the viewport's 250..350.
    Rect(content, {0, 150}, {300, 400});
    Label(content, "content");
    Label(SceneObject::Create("Outside"), "outside");

    // Without a viewport the scroll view's own rectangle clips.
    engine::UiDrawList list = UiLayout::Build({800, 600}, 800, 600);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_TRUE(Near(list.items[0].clip, {200, 200, 400, 200}));
    EXPECT_TRUE(Near(list.items[1].clip, {0, 0, 800, 600})) << "an object outside is not clipped";

    view->viewport = viewportRect;
    list = UiLayout::Build({800, 600}, 800, 600);
    EXPECT_TRUE(Near(list.items[0].rect, {250, -50, 300, 400}));
    // The item keeps its full rectangle and carries the clip separately, so whoever draws it has
    // to apply the clip.
    EXPECT_TRUE(Near(list.items[0].clip, {250, 250, 300, 100}));
    // What is clipped away takes no press either.
    auto* button = content->AddComponent<engine::Button>();
    list = UiLayout::Build({800, 600}, 800, 600);
    EXPECT_EQ(list.ButtonAt(400, 300), button);
    // (400, 100) lies inside the button's rectangle, which runs from -50 to 350, but above the
    // clip that starts at 250.
    EXPECT_EQ(list.ButtonAt(400, 100), nullptr);
}

TEST_F(UiLayoutTest, OnlyPressableButtonsOfTheTopDialogAreReachableWhileItIsShown) {
    SceneObject* screen = SceneObject::Create("Screen");
    SceneObject* start = SceneObject::Create("Start", screen);
    Rect(start, {0, 0}, {200, 100});
    auto* startButton = start->AddComponent<engine::Button>();
    SceneObject* locked = SceneObject::Create("Locked", screen);
    // 200 units below the middle is y = 500 in the view, so this button covers 450..550 and the
    // press at (400, 500) does hit its rectangle.
    Rect(locked, {0, -200}, {200, 100});
    locked->AddComponent<engine::Button>()->interactable = false;

    engine::UiDrawList list = UiLayout::Build({800, 600}, 800, 600);
    EXPECT_EQ(list.ButtonAt(400, 300), startButton);
    EXPECT_EQ(list.ButtonAt(400, 500), nullptr) << "a button that takes no presses";
    // Start is painted first, so item 1 is the locked button: it stays in the list with a disabled
    // look and only refuses presses.
    EXPECT_EQ(list.items[1].look, engine::ButtonLook::Disabled);

    SceneObject* box = SceneObject::Create("Box");
    box->AddComponent<engine::Dialog>()->MarkShown();
    SceneObject* ok = SceneObject::Create("Ok", box);
    Rect(ok, {0, 100}, {100, 50});
    auto* okButton = ok->AddComponent<engine::Button>();
    list = UiLayout::Build({800, 600}, 800, 600);
    // Ok covers only 175..225 downwards, so nothing of the dialog lies over (400, 300). The press
    // finds no button because a shown dialog shuts out what is beneath it, not because something
    // covers Start.
    EXPECT_EQ(list.ButtonAt(400, 300), nullptr) << "the screen's button is below the dialog";
    EXPECT_EQ(list.ButtonAt(400, 200), okButton);
}

TEST_F(UiLayoutTest, TheButtonsLookFollowsThePointer) {
    SceneObject* object = SceneObject::Create("Button");
    auto* button = object->AddComponent<engine::Button>();
    struct Case {
        engine::UiPointerState pointer;
        engine::ButtonLook look;
        bool focused;
    };
    // Pressed is tried with the same button in the first two pointer fields. The third field sets
    // only the focused flag and leaves the look Normal, so focus is reported apart from the look.
    const Case cases[] = {
        {{}, engine::ButtonLook::Normal, false},
        {{button, nullptr, nullptr}, engine::ButtonLook::Hovered, false},
        {{button, button, nullptr}, engine::ButtonLook::Pressed, false},
        {{nullptr, nullptr, button}, engine::ButtonLook::Normal, true},
    };
    for (const Case& c : cases) {
        const engine::UiDrawList list = UiLayout::Build({800, 600}, 800, 600, c.pointer);
        ASSERT_EQ(list.items.size(), 1u);
        EXPECT_EQ(list.items[0].look, c.look);
        EXPECT_EQ(list.items[0].focused, c.focused);
    }
}

}  // namespace

}  // namespace rovane::engine
