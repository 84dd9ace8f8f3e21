// Handles that scripts keep for engine objects: they resolve while the object
// lives and to nothing once it is destroyed; the table forgets destroyed
// objects as new handles are given out, and pruning costs each handle a
// constant share however many objects are alive.
#include "script/api/object_handles.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

namespace rovane::script {

namespace {

TEST(ObjectHandlesTest, HandlesResolveWhileTheirObjectLives) {
    engine::Engine engine;
    EXPECT_EQ(script::ObjectHandles::Handle(nullptr), 0);
    EXPECT_EQ(script::ObjectHandles::Resolve(0), nullptr);
    engine::SceneObject* object = engine::SceneObject::Create("Held");
    int64_t handle = script::ObjectHandles::Handle(object);
    EXPECT_EQ(handle, object->InstanceId());
    EXPECT_EQ(script::ObjectHandles::Handle(object), handle);  // the same handle again
    EXPECT_EQ(script::ObjectHandles::Resolve(handle), object);
    engine::Object::DestroyImmediate(object);
    EXPECT_EQ(script::ObjectHandles::Resolve(handle), nullptr);
    EXPECT_EQ(script::ObjectHandles::Resolve(-12345), nullptr);
}

TEST(ObjectHandlesTest, PruningStaysAConstantShareWithManyLiveHandles) {
    engine::Engine engine;
    struct Case {
        int live;     // objects alive throughout
        int churned;  // objects handed out and destroyed afterwards
    };
    const Case cases[] = {{100, 5000}, {3000, 5000}, {20000, 20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        std::vector<engine::SceneObject*> kept;
        for (int i = 0; i < c.live; ++i) {
            kept.push_back(engine::SceneObject::Create("Kept"));
            script::ObjectHandles::Handle(kept.back());
        }
        uint64_t scannedBefore = script::ObjectHandles::PrunedEntries();
        for (int i = 0; i < c.churned; ++i) {
            engine::SceneObject* passing = engine::SceneObject::Create("Passing");
            script::ObjectHandles::Handle(passing);
            engine::Object::DestroyImmediate(passing);
            // Looking up live handles costs no pruning.
            EXPECT_EQ(script::ObjectHandles::Resolve(kept[i % c.live]->InstanceId()), kept[i % c.live]);
            ASSERT_EQ(script::ObjectHandles::Handle(kept[i % c.live]), kept[i % c.live]->InstanceId());
        }
        uint64_t scanned = script::ObjectHandles::PrunedEntries() - scannedBefore;
        // Each pruning visits what has been given out since the last one, and
        // as much again at most.
        EXPECT_LE(scanned, 3u * static_cast<uint64_t>(c.churned) + 2048u);
        // Destroyed objects do not pile up.
        EXPECT_LE(script::ObjectHandles::Count(), 2u * static_cast<size_t>(c.live) + 2048u);
        for (engine::SceneObject* object : kept) {
            EXPECT_EQ(script::ObjectHandles::Resolve(object->InstanceId()), object);
            engine::Object::DestroyImmediate(object);
        }
    }
}

}  // namespace

}  // namespace rovane::script
