// The orthographic camera: world points to screen pixels (origin at the lower
// left) and back for cameras of different sizes and places, the screen a view
// gives the game or else the UI's, and which camera is the main one.
#include "engine/rendering/camera.h"

#include <gtest/gtest.h>

#include "engine/scene/transform.h"
#include "engine/ui/canvas_scaler.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine {

namespace {

using engine::Camera;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

class CameraTest : public engine::test::EngineTest {
  protected:
    // The screen size is static and outlives the cameras. Zero means that no view has set one,
    // which the reference resolution test depends on.
    void TearDown() override { Camera::SetScreenSize({0, 0}); }

    Camera* AddCamera(const char* name, Vector3 position, float size) {
        SceneObject* object = SceneObject::Create(name);
        object->GetComponent<engine::Transform>()->localPosition = position;
        Camera* camera = object->AddComponent<Camera>();
        camera->orthographicSize = size;
        return camera;
    }
};

// Compares with a tolerance, since steps such as 640 / 72 are not exact in floats. The case's name
// tells which row failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-3) << name;
}

TEST_F(CameraTest, WorldPointsMapToScreenPixelsFromTheLowerLeftAndBack) {
    struct Case {
        const char* name;
        Vector2 screen;
        Vector3 camera;
        float size;
        Vector3 world;
        Vector3 pixels;
    };
    // The size is half the visible height in units, so 720 pixels at size 5 give 720 / 10 = 72
    // pixels a unit. The point {2, 1} then lands at 640 + 144 = 784 and 360 + 72 = 432. The z of
    // the result is the distance from the camera: 0 - (-10) = 10. At 200 pixels and size 10 a unit
    // is 10 pixels, so 10 units right of the middle is 200 + 100 = 300.
    const Case cases[] = {
        {"the camera's position is the screen's middle",
         {1280, 720},
         {0, 0, -10},
         5,
         {0, 0, 0},
         {640, 360, 10}},
        {"72 pixels a unit, up and right", {1280, 720}, {0, 0, -10}, 5, {2, 1, 0}, {784, 432, 10}},
        {"the top right corner", {1280, 720}, {0, 0, 0}, 5, {640.0f / 72, 5, 0}, {1280, 720, 0}},
        {"the lower left corner", {1280, 720}, {0, 0, 0}, 5, {-640.0f / 72, -5, 0}, {0, 0, 0}},
        {"a moved camera", {400, 200}, {3, -2, 0}, 10, {3, -2, 5}, {200, 100, 5}},
        {"a larger size shows more", {400, 200}, {0, 0, 0}, 10, {10, 0, 0}, {300, 100, 0}},
    };
    for (const Case& c : cases) {
        Camera::SetScreenSize(c.screen);
        Camera* camera = AddCamera("Camera", c.camera, c.size);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.pixels, c.name);
        // The way back needs the z from the first conversion, or the world point would come out at
        // another depth.
        ExpectNear(camera->ScreenToWorldPoint(c.pixels), c.world, c.name);
        // Destroyed at once so that cameras do not pile up from one case to the next.
        engine::Object::DestroyImmediate(camera->sceneObject());
    }
}

TEST_F(CameraTest, WithoutAViewTheScreenIsTheUisReferenceResolution) {
    SceneObject::Create("Canvas")->AddComponent<engine::CanvasScaler>()->referenceResolution = {1280, 720};
    Camera* camera = AddCamera("Camera", {}, 5);
    EXPECT_EQ(Camera::ScreenSize(), (Vector2{1280, 720}));
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 72);
    // A size set by a view wins over the canvas. 360 / 10 gives 36 pixels a unit, so one unit
    // right of the middle is 320 + 36 = 356.
    Camera::SetScreenSize({640, 360});
    EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 36);
    ExpectNear(camera->WorldToScreenPoint({1, 0, 0}), {356, 180, 0}, "a view half as large");
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnActiveObject) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Both cameras have the same place and size, so only their order and state can decide which is
    // main.
    Camera* first = AddCamera("First", {}, 5);
    Camera* second = AddCamera("Second", {}, 5);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    // The component itself is still enabled here; an inactive object is enough to rule its camera
    // out, and with none left main() is null.
    second->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace

}  // namespace rovane::engine
