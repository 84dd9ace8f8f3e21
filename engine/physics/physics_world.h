// Engine-internal: the overlap checks of the fixed step. The engine owns one;
// colliders join it when they are attached and leave it in the first step
// after their destruction. Each Step() finds the pairs of enabled colliders
// on active objects whose world shapes touch (boxes as rotated, scaled boxes;
// spheres with the radius scaled by the largest world scale component),
// compares them with the previous step's pairs and raises the events (the
// order is written down in engine.cpp, with the rest of the frame). Two
// colliders of the same object never pair. Candidate pairs come from a sort
// and sweep along x, so the cost grows with the number of colliders and the
// number of near pairs, not with every pair.
//
// A pair that stops because a collider was disabled, its object deactivated
// or destroyed, or the collider destroyed ends in the next step: OnTrigger
// Exit / OnCollisionExit go to the behaviours still enabled on either side
// (a destroyed side has none, so the survivor alone hears it). Until then the
// world keeps the destroyed collider and object in memory, so `other` is
// readable (IsDestroyed() true). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rovane::engine {

class Collider;
class SceneObject;

class PhysicsWorld {
  public:
    void Add(std::shared_ptr<Collider> collider);
    // One check, after the FixedUpdate events of a physics step.
    void Step();
    // Forgets every collider and pair without events (engine shutdown).
    void Clear();

    size_t colliderCount() const { return _bodies.size(); }
    size_t pairCount() const { return _pairs.size(); }

  private:
    struct Body {
        std::shared_ptr<Collider> collider;
        std::shared_ptr<SceneObject> object;
    };
    // Ordered by the colliders' instance ids: `first` has the smaller.
    struct Pair {
        int64_t firstId = 0;
        int64_t secondId = 0;
        bool trigger = false;
        Body first;
        Body second;
    };
    enum class Phase { Enter, Stay, Exit };

    std::vector<Pair> FindPairs() const;
    static void Raise(const Pair& pair, Phase phase);

    std::vector<Body> _bodies;
    std::vector<Pair> _pairs;  // touching in the last step, sorted by ids
};

}  // namespace rovane::engine
