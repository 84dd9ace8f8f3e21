// What the window view is given to draw of the world: quads in screen pixels
// (y down) from each sprite renderer's transform and size, in sorting order,
// without hidden renderers, and nothing without a camera.
#include "engine/rendering/world_draw_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/rendering/camera.h"
#include "engine/rendering/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::SceneObject;
using engine::SpriteRenderer;
using engine::WorldDrawList;

class WorldDrawListTest : public engine::test::EngineTest {
  protected:
    void SetUp() override {
        // 20 pixels a unit on a 400 x 200 screen.
        camera = SceneObject::Create("Camera")->AddComponent<engine::Camera>();
        // Half the visible height: 200 pixels over 10 units. The screen size itself is passed to
        // Build() by each test.
        camera->orthographicSize = 5;
        camera->backgroundColor = {0, 0, 0.5f, 1};
    }

    SpriteRenderer* AddSprite(const std::string& name, engine::Vector3 position, int order = 0,
                              SceneObject* parent = nullptr) {
        SceneObject* object = SceneObject::Create(name, parent);
        object->GetComponent<engine::Transform>()->localPosition = position;
        SpriteRenderer* renderer = object->AddComponent<SpriteRenderer>();
        renderer->sortingOrder = order;
        renderer->color = {1, 0, 0, 1};
        return renderer;
    }

    // Reduces a list to its x centres. Sprites placed at different x positions can then be told
    // apart, and the result shows both which were drawn and in what order.
    static std::vector<float> Centres(const WorldDrawList& list) {
        std::vector<float> xs;
        for (const engine::WorldQuad& quad : list.quads) xs.push_back(quad.centerX);
        return xs;
    }

    engine::Camera* camera = nullptr;
};

TEST_F(WorldDrawListTest, QuadsSitAtTheirTransformsInScreenPixels) {
    SpriteRenderer* sprite = AddSprite("Runner", {2, 1, 0});
    sprite->size = {3, 0.5f};
    sprite->sceneObject()->GetComponent<engine::Transform>()->localRotation =
        engine::Quaternion::Euler(0, 0, 30);
    const WorldDrawList list = WorldDrawList::Build({400, 200});
    ASSERT_TRUE(list.hasCamera);
    EXPECT_EQ(list.background, (engine::Color{0, 0, 0.5f, 1}));
    ASSERT_EQ(list.quads.size(), 1u);
    // The screen's middle is (200, 100). Two units right adds 40, and one unit up takes 20 away
    // because y runs downwards. The size of 3 by 0.5 units becomes 60 by 10 pixels, unaffected by
    // the rotation.
    EXPECT_FLOAT_EQ(list.quads[0].centerX, 240);
    EXPECT_FLOAT_EQ(list.quads[0].centerY, 80);
    EXPECT_FLOAT_EQ(list.quads[0].width, 60);
    EXPECT_FLOAT_EQ(list.quads[0].height, 10);
    // Counter-clockwise in the world (y up) is clockwise on the screen (y down).
    EXPECT_NEAR(list.quads[0].angle, -30, 1e-3);
}

TEST_F(WorldDrawListTest, ParentsPlacesAndNegativeScalesCarryOver) {
    SceneObject* parent = SceneObject::Create("Level");
    engine::Transform* level = parent->GetComponent<engine::Transform>();
    level->localPosition = {-4, 0, 0};
    // The scale applies to the child's local position before the parent's offset: x is -4 + 2 * 1
    // = -2 and y is 0 + -1 * 1 = -1.
    level->localScale = {2, -1, 1};
    SpriteRenderer* child = AddSprite("Coin", {1, 1, 0}, 0, parent);
    child->flipX = true;
    const WorldDrawList list = WorldDrawList::Build({400, 200});
    ASSERT_EQ(list.quads.size(), 1u);
    const engine::WorldQuad& quad = list.quads[0];
    // World (-2, -1): 2 units left, 1 down.
    EXPECT_FLOAT_EQ(quad.centerX, 160);
    // One unit below the middle is 100 + 20 = 120 on a screen where y grows downwards.
    EXPECT_FLOAT_EQ(quad.centerY, 120);
    EXPECT_FLOAT_EQ(quad.width, 40);
    // The height stays positive under the negative scale; the mirroring is carried by flipY alone.
    EXPECT_FLOAT_EQ(quad.height, 20);
    EXPECT_TRUE(quad.flipX) << "flipped by the renderer";
    EXPECT_TRUE(quad.flipY) << "mirrored by the parent's negative y scale";
}

TEST_F(WorldDrawListTest, SortingOrderThenDrawingOrderAndHiddenRenderersLeftOut) {
    AddSprite("A", {-4, 0, 0}, 2);
    AddSprite("B", {-3, 0, 0}, -1);
    AddSprite("C", {-2, 0, 0}, 2);
    // D to G each hide in a different way: a disabled renderer, an inactive object, a fully
    // transparent colour and a width of zero. Shown, they would appear at 180, 200, 220 and 240.
    AddSprite("D", {-1, 0, 0}, 0)->SetEnabled(false);
    AddSprite("E", {0, 0, 0}, 0)->sceneObject()->SetActive(false);
    AddSprite("F", {1, 0, 0}, 0)->color.a = 0;
    AddSprite("G", {2, 0, 0}, 0)->size = {0, 1};
    AddSprite("H", {3, 0, 0}, 1);
    // B has order -1 and sits at 200 - 3 * 20 = 140, then H with order 1 at 260. A and C share
    // order 2 and keep the order in which they were added, 120 before 160.
    EXPECT_EQ(Centres(WorldDrawList::Build({400, 200})), (std::vector<float>{140, 260, 120, 160}));
}

TEST_F(WorldDrawListTest, WithoutAnEnabledCameraThereIsNoWorld) {
    AddSprite("A", {0, 0, 0});
    // This is the scene's one camera. The sprite stays visible in itself, so the empty list is due
    // to the camera alone.
    camera->SetEnabled(false);
    const WorldDrawList list = WorldDrawList::Build({400, 200});
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.quads.empty());
}

}  // namespace

}  // namespace rovane::engine
