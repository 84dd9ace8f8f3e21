/*
 * Turns the enabled colliders into world-space shapes, finds the pairs that touch and compares
 * them with the previous step's to raise the events. FindPairs() builds the shapes anew in each
 * step, narrows the candidates by a sweep along x and a bounds check, and runs the exact test only
 * on what is left. Its result is sorted by key, so Step() can compare old and new pairs in one
 * merge pass. The events run last, once the new pairs are stored, over copies whose shared
 * pointers keep both sides alive.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/behaviour.h"
#include "engine/core/lifecycle.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

namespace rovane::engine {

namespace {

// A collider's shape in world space, with its axis-aligned bounds.
struct Shape {
    // Index into _bodies: sorting reorders the shapes, so each one carries the way back to its
    // collider.
    size_t body = 0;
    bool sphere = false;
    Vector3 center;
    // The axes and half extents are filled for boxes only, the radius for spheres only.
    Vector3 axes[3];
    float half[3] = {0, 0, 0};
    float radius = 0;
    Vector3 low;
    Vector3 high;
};

float Along(const Vector3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

// Returns false for a collider without a transform or of an unknown type; `shape` may then be half
// filled, and the caller drops it.
bool MakeShape(const Collider& collider, Shape& shape) {
    const Transform* transform = collider.transform();
    if (transform == nullptr) return false;
    shape.center = transform->TransformPoint(collider.center);
    const Vector3 scale = transform->lossyScale();
    Vector3 extent;
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        shape.sphere = true;
        // The absolute values keep the radius positive under mirrored scales: radius 0.5 with
        // scale (1, -4, 2) gives 0.5 * 4 = 2.
        shape.radius = std::fabs(sphere->radius) *
                       std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        extent = {shape.radius, shape.radius, shape.radius};
    } else if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        const Quaternion rotation = transform->rotation();
        const Vector3 size = Vector3::Scale(scale, box->size);
        shape.axes[0] = rotation * Vector3{1, 0, 0};
        shape.axes[1] = rotation * Vector3{0, 1, 0};
        shape.axes[2] = rotation * Vector3{0, 0, 1};
        shape.half[0] = std::fabs(size.x) / 2;
        shape.half[1] = std::fabs(size.y) / 2;
        shape.half[2] = std::fabs(size.z) / 2;
        for (int i = 0; i < 3; ++i) {
            // Each rotated half axis adds its absolute reach to the world bounds. A box with half
            // extents of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x and y,
            // and 1 along z.
            const Vector3 reach = shape.axes[i] * shape.half[i];
            extent += {std::fabs(reach.x), std::fabs(reach.y), std::fabs(reach.z)};
        }
    } else {
        return false;  // a collider type without a shape
    }
    shape.low = shape.center - extent;
    shape.high = shape.center + extent;
    return true;
}

bool SpheresTouch(const Shape& a, const Shape& b) {
    const float reach = a.radius + b.radius;
    // Comparing squares saves the square root. Spheres that just meet count as touching: radii 1
    // and 2 at distance 3 give 9 <= 9.
    return (a.center - b.center).sqrMagnitude() <= reach * reach;
}

bool SphereTouchesBox(const Shape& sphere, const Shape& box) {
    const Vector3 offset = sphere.center - box.center;
    Vector3 closest = box.center;
    for (int i = 0; i < 3; ++i) {
        // The clamp needs half >= 0, which MakeShape() ensures with fabs. With half 1 and a centre
        // 3 out along one axis, `along` is 1 and the remaining distance 2, so a radius of 2
        // touches. A centre inside the box is its own closest point.
        const float along = std::clamp(Vector3::Dot(offset, box.axes[i]), -box.half[i], box.half[i]);
        closest += box.axes[i] * along;
    }
    return (sphere.center - closest).sqrMagnitude() <= sphere.radius * sphere.radius;
}

// Separating-axis test of two oriented boxes: the 3 + 3 face axes and the 9
// edge cross products.
bool BoxesTouch(const Shape& a, const Shape& b) {
    // A small addition keeps near-parallel edges from making a false
    // separating axis out of rounding noise.
    constexpr float PARALLEL_SLACK = 1e-6f;
    float r[3][3];
    float absR[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // r holds the cosines between the axes of a and b, so all the tests below can work in
            // a's frame without building world-space axes.
            r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            absR[i][j] = std::fabs(r[i][j]) + PARALLEL_SLACK;
        }
    }
    const Vector3 offset = b.center - a.center;
    const float t[3] = {Vector3::Dot(offset, a.axes[0]), Vector3::Dot(offset, a.axes[1]),
                        Vector3::Dot(offset, a.axes[2])};
    for (int i = 0; i < 3; ++i) {
        // On a face axis of a, rb is how far b reaches along it. The comparison is strict, so
        // faces that just meet still touch.
        const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
        if (std::fabs(t[i]) > a.half[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
        // The offset is known in a's frame as t; column j of r projects it onto b's axis j.
        const float along = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(along) > ra + b.half[j]) return false;
    }
    // Here the axis is the cross product of a's axis i and b's axis j. It is perpendicular to
    // both, so only the other two half extents of each box reach along it: for i = 0 these are
    // a.half[1] and a.half[2].
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
            const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool Touch(const Shape& a, const Shape& b) {
    if (a.sphere && b.sphere) return SpheresTouch(a, b);
    if (a.sphere) return SphereTouchesBox(a, b);
    // The arguments are swapped because SphereTouchesBox() expects the sphere first.
    if (b.sphere) return SphereTouchesBox(b, a);
    return BoxesTouch(a, b);
}

bool BoundsOverlap(const Shape& a, const Shape& b) {
    for (int i = 0; i < 3; ++i) {
        if (Along(a.high, i) < Along(b.low, i) || Along(b.high, i) < Along(a.low, i)) return false;
    }
    return true;
}

// The trigger flag is part of the key, so a touching pair whose flag changes ends as one kind and
// enters as the other in the same step.
auto KeyOf(int64_t first, int64_t second, bool trigger) {
    return std::make_tuple(first, second, trigger);
}

}  // namespace

void PhysicsWorld::Add(std::shared_ptr<Collider> collider) {
    if (!collider || collider->sceneObject() == nullptr) return;
    // The body shares ownership of the object, so the object must itself be held by a shared_ptr,
    // or shared_from_this() throws.
    auto object = std::static_pointer_cast<SceneObject>(collider->sceneObject()->shared_from_this());
    _bodies.push_back({std::move(collider), std::move(object)});
}

void PhysicsWorld::Clear() {
    _pairs.clear();
    _bodies.clear();
}

std::vector<PhysicsWorld::Pair> PhysicsWorld::FindPairs() const {
    std::vector<Shape> shapes;
    shapes.reserve(_bodies.size());
    for (size_t i = 0; i < _bodies.size(); ++i) {
        const Body& body = _bodies[i];
        // A skipped collider stays in _bodies and can pair again as soon as it is enabled and its
        // object active.
        if (!body.collider->enabled || body.object->IsDestroyed() || !body.object->activeInHierarchy())
            continue;
        Shape shape;
        shape.body = i;
        if (MakeShape(*body.collider, shape)) shapes.push_back(shape);
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) { return a.low.x < b.low.x; });

    std::vector<Pair> pairs;
    for (size_t i = 0; i < shapes.size(); ++i) {
        // The shapes are sorted by low.x, so the first one that starts beyond shape i's high.x
        // ends the search. If shape i spans 0 to 2 and the next ones start at 1, 2 and 5, the
        // first two are examined and the loop stops at 5.
        for (size_t j = i + 1; j < shapes.size() && shapes[j].low.x <= shapes[i].high.x; ++j) {
            const Body& a = _bodies[shapes[i].body];
            const Body& b = _bodies[shapes[j].body];
            if (a.object == b.object || !BoundsOverlap(shapes[i], shapes[j]) || !Touch(shapes[i], shapes[j]))
                continue;
            // The sweep order changes as objects move. Ordering by instance id keeps the key
            // stable; otherwise (3, 7) could come back as (7, 3) and look like an exit and an
            // enter.
            const bool aFirst = a.collider->InstanceId() < b.collider->InstanceId();
            const Body& first = aFirst ? a : b;
            const Body& second = aFirst ? b : a;
            pairs.push_back({first.collider->InstanceId(), second.collider->InstanceId(),
                             a.collider->isTrigger || b.collider->isTrigger, first, second});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return KeyOf(a.firstId, a.secondId, a.trigger) < KeyOf(b.firstId, b.secondId, b.trigger);
    });
    return pairs;
}

void PhysicsWorld::Step() {
    // Colliders destroyed since the last step leave now; their pairs were
    // found in the last step and end below.
    std::erase_if(_bodies, [](const Body& body) { return body.collider->IsDestroyed(); });

    std::vector<Pair> current = FindPairs();
    // These point into _pairs (exits) and current (enters, stays), so neither list may change
    // until the copies below are made.
    std::vector<const Pair*> exits, enters, stays;
    size_t old = 0;
    // Both lists are sorted by key. With old pairs (1,2), (3,4) and new pairs (1,2), (2,5), (1,2)
    // stays, (2,5) enters because it sorts before (3,4), and (3,4) is left over after the loop and
    // exits.
    for (const Pair& pair : current) {
        const auto key = KeyOf(pair.firstId, pair.secondId, pair.trigger);
        while (old < _pairs.size() &&
               KeyOf(_pairs[old].firstId, _pairs[old].secondId, _pairs[old].trigger) < key) {
            exits.push_back(&_pairs[old++]);
        }
        if (old < _pairs.size() &&
            KeyOf(_pairs[old].firstId, _pairs[old].secondId, _pairs[old].trigger) == key) {
            stays.push_back(&pair);
            ++old;
        } else {
            enters.push_back(&pair);
        }
    }
    while (old < _pairs.size()) exits.push_back(&_pairs[old++]);

    // The events may add, move and destroy anything: they run over the
    // copies made here, which also keep both sides in memory.
    std::vector<std::pair<Pair, Phase>> events;
    events.reserve(exits.size() + enters.size() + stays.size());
    for (const Pair* pair : exits) events.emplace_back(*pair, Phase::Exit);
    for (const Pair* pair : enters) events.emplace_back(*pair, Phase::Enter);
    for (const Pair* pair : stays) events.emplace_back(*pair, Phase::Stay);
    // This frees the old pairs that `exits` points to, so it must follow the copying. It comes
    // before the events, so handlers already see the new pair count.
    _pairs = std::move(current);
    for (const auto& [pair, phase] : events) Raise(pair, phase);
}

void PhysicsWorld::Raise(const Pair& pair, Phase phase) {
    // Both tables follow the order of Phase (Enter, Stay, Exit), because the phase's number is the
    // index.
    static constexpr BehaviourEvents TRIGGER_EVENTS[] = {
        BehaviourEvents::OnTriggerEnter, BehaviourEvents::OnTriggerStay, BehaviourEvents::OnTriggerExit};
    static constexpr BehaviourEvents COLLISION_EVENTS[] = {BehaviourEvents::OnCollisionEnter,
                                                           BehaviourEvents::OnCollisionStay,
                                                           BehaviourEvents::OnCollisionExit};
    const BehaviourEvents wanted =
        (pair.trigger ? TRIGGER_EVENTS : COLLISION_EVENTS)[static_cast<int>(phase)];
    auto raiseOn = [phase, wanted, trigger = pair.trigger](const Body& self, const Body& other) {
        // Tested when each side's turn comes, since a handler on the first side may have destroyed
        // the second.
        if (self.object->IsDestroyed()) return;
        const Collision collision{other.collider.get(), other.object.get(), other.object->transform()};
        Collider& otherCollider = *other.collider;
        for (Component* component : self.object->Components()) {
            auto* behaviour = dynamic_cast<Behaviour*>(component);
            // Checked right before each call, so a behaviour that an earlier handler disabled is
            // passed over.
            if (behaviour == nullptr || !HasEvents(behaviour->definedEvents(), wanted) ||
                !behaviour->IsAwake() || !behaviour->isActiveAndEnabled()) {
                continue;
            }
            Lifecycle::Invoke(*behaviour, [&] {
                if (trigger) {
                    switch (phase) {
                        case Phase::Enter:
                            behaviour->OnTriggerEnter(otherCollider);
                            break;
                        case Phase::Stay:
                            behaviour->OnTriggerStay(otherCollider);
                            break;
                        case Phase::Exit:
                            behaviour->OnTriggerExit(otherCollider);
                            break;
                    }
                } else {
                    switch (phase) {
                        case Phase::Enter:
                            behaviour->OnCollisionEnter(collision);
                            break;
                        case Phase::Stay:
                            behaviour->OnCollisionStay(collision);
                            break;
                        case Phase::Exit:
                            behaviour->OnCollisionExit(collision);
                            break;
                    }
                }
            });
        }
    };
    // The side with the smaller instance id hears the event first.
    raiseOn(pair.first, pair.second);
    raiseOn(pair.second, pair.first);
}

}  // namespace rovane::engine
