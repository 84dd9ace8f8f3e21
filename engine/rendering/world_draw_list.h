// What a drawing view paints of the world in one frame: the main camera's
// background and every enabled sprite renderer on an active object (the
// first of an object's), in
// painting order (ascending sortingOrder, then drawing order), each as a
// quad in pixels of the game's screen (y grows downwards): its centre, its
// width and height, its turn (degrees clockwise on the screen) and its
// mirroring, with its tint and picture (null for a plain rectangle). Empty
// without a main camera. Built fresh each frame; the sprite pointers are
// kept alive by the list. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"

namespace rovane::engine {

class Sprite;

struct WorldQuad {
    float centerX = 0;
    float centerY = 0;
    float width = 0;
    float height = 0;
    float angle = 0;
    bool flipX = false;
    bool flipY = false;
    Color color;
    std::shared_ptr<Sprite> sprite;
};

struct WorldDrawList {
    bool hasCamera = false;
    Color background;
    std::vector<WorldQuad> quads;

    // The list for a screen of `pixels` (the area the view gives the game).
    static WorldDrawList Build(Vector2 pixels);
};

}  // namespace rovane::engine
