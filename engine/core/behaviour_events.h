// The events a behaviour type defines, as bit flags. The engine keeps a
// behaviour only in the dispatch lists of the events it defines, so an event
// that a type does not override costs nothing per frame. The engine works
// the set out from the concrete type when the behaviour is made through
// SceneObject::AddComponent<T> or a registered type's factory (an override of
// Behaviour's virtual counts as defined); a behaviour made another way starts
// with All, and any behaviour may narrow or widen its set later
// (Behaviour::SetDefinedEvents). Awake, OnEnable, OnDisable, OnDestroy and
// the application events are always called (they are rare); their flags are
// there for behaviours that forward events elsewhere. A plain value; any thread.
#pragma once

#include <cstdint>

namespace rovane::engine {

enum class BehaviourEvents : uint32_t {
    None = 0,
    Awake = 1u << 0,
    OnEnable = 1u << 1,
    Start = 1u << 2,
    FixedUpdate = 1u << 3,
    Update = 1u << 4,
    LateUpdate = 1u << 5,
    OnDisable = 1u << 6,
    OnDestroy = 1u << 7,
    OnApplicationFocus = 1u << 8,
    OnApplicationQuit = 1u << 9,
    OnTriggerEnter = 1u << 10,
    OnTriggerStay = 1u << 11,
    OnTriggerExit = 1u << 12,
    OnCollisionEnter = 1u << 13,
    OnCollisionStay = 1u << 14,
    OnCollisionExit = 1u << 15,
    All = (1u << 16) - 1,
};

constexpr BehaviourEvents operator|(BehaviourEvents a, BehaviourEvents b) {
    return static_cast<BehaviourEvents>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr BehaviourEvents operator&(BehaviourEvents a, BehaviourEvents b) {
    return static_cast<BehaviourEvents>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr BehaviourEvents operator^(BehaviourEvents a, BehaviourEvents b) {
    return static_cast<BehaviourEvents>(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b));
}
constexpr BehaviourEvents operator~(BehaviourEvents a) {
    return static_cast<BehaviourEvents>(~static_cast<uint32_t>(a)) & BehaviourEvents::All;
}
constexpr BehaviourEvents& operator|=(BehaviourEvents& a, BehaviourEvents b) {
    return a = a | b;
}
constexpr BehaviourEvents& operator&=(BehaviourEvents& a, BehaviourEvents b) {
    return a = a & b;
}
constexpr BehaviourEvents& operator^=(BehaviourEvents& a, BehaviourEvents b) {
    return a = a ^ b;
}

// True when `events` holds every flag of `wanted`.
constexpr bool HasEvents(BehaviourEvents events, BehaviourEvents wanted) {
    return (events & wanted) == wanted;
}

}  // namespace rovane::engine
