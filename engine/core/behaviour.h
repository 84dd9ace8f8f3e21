// A component with the engine's life-cycle. The engine calls, in this order
// for one behaviour:
//   Awake      once, when it is added to an object that is active in the
//              hierarchy, else when its object first becomes active;
//   OnEnable   after Awake and whenever it becomes enabled and active;
//   Start      once, before its first Update (only while enabled);
//   FixedUpdate per physics step, Update per frame, LateUpdate after every
//              Update of the frame (only started, enabled behaviours on
//              active objects);
//   OnTriggerEnter/Stay/Exit, OnCollisionEnter/Stay/Exit
//              in each physics step after every FixedUpdate of the step,
//              when a collider of its object starts, goes on or stops
//              touching another (enabled behaviours on active objects);
//   OnDisable  when it gets disabled, its object inactive, or before OnDestroy;
//   OnDestroy  when destroyed (deferred to the end of the frame), if it woke.
// OnApplicationFocus and OnApplicationQuit are broadcast by the application.
// The frame order itself is written down once, in engine.cpp.
//
// A behaviour also owns its stepped routines (they stop when it is destroyed
// or its object becomes inactive) and its named message handlers
// (SendMessage). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "engine/core/behaviour_events.h"
#include "engine/core/component.h"
#include "engine/core/routine_scheduler.h"

namespace rovane::engine {

class Collider;
class FrameBatch;
class IEnumerator;
class Routine;
struct Collision;

class Behaviour : public Component {
  public:
    ~Behaviour() override;

    bool enabled() const { return _enabled; }
    // Raises OnEnable / OnDisable when the change matters (object active, awake).
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a stepped routine owned by this behaviour; its first step runs at
    // once, up to its first wait. On an inactive object nothing starts (an
    // error line is logged) and the handle is empty.
    RoutineHandle StartCoroutine(std::shared_ptr<IEnumerator> routine);
    RoutineHandle StartCoroutine(Routine&& routine);
    // Stops a routine of this behaviour and the routines it waits on.
    void StopCoroutine(const RoutineHandle& handle);
    void StopAllCoroutines();

    using MessageHandler = std::function<void(const std::string& text)>;
    // Registers (or replaces) the handler that SendMessage(name, text)
    // reaches on this behaviour's object.
    void RegisterMessage(std::string name, MessageHandler handler);
    // The handler registered under `name`, or null.
    const MessageHandler* FindMessage(std::string_view name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // One of the two touching colliders is a trigger; `other` is the one
    // that is not on this behaviour's side of the pair.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerStay(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    // Neither is a trigger.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnCollisionStay(const Collision& collision) { (void)collision; }
    virtual void OnCollisionExit(const Collision& collision) { (void)collision; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationQuit() {}

    // Life-cycle state, for the engine and for tests.
    bool IsAwake() const { return _awake; }
    bool IsStarted() const { return _started; }
    // The events the engine calls on this behaviour (behaviour_events.h).
    BehaviourEvents definedEvents() const { return _definedEvents; }
    FrameBatch* frameBatch() const { return _frameBatch; }

  protected:
    Behaviour() = default;
    void DestroyNow() override;
    // Changes which events the engine calls from now on (for behaviours
    // that learn late what they handle, such as script adaptors). Safe at
    // any time, inside the engine's passes too: a behaviour taken out of a
    // pass is not called again in it; one added waits for the next pass.
    // Clearing Start does not hold Update back: the behaviour still counts
    // as started at its Start point.
    void SetDefinedEvents(BehaviourEvents events);
    // Hands this behaviour's frame events to `batch` (frame_batch.h), as
    // `cookie`, from the next pass on; null: the engine calls them itself.
    void SetFrameBatch(FrameBatch* batch, int32_t cookie = 0);

  private:
    friend class SceneObject;
    friend class Engine;
    friend class BehaviourList;
    friend struct Lifecycle;
    FrameBatch* _frameBatch = nullptr;
    int32_t _batchCookie = 0;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    // OnEnable has run without a matching OnDisable.
    bool _enableRaised = false;
    BehaviourEvents _definedEvents = BehaviourEvents::All;
    // Creation number given by the engine when the behaviour is attached
    // (orders the dispatch lists).
    uint64_t _order = 0;
    // Index in each of the engine's dispatch lists (Engine's *_LIST
    // constants), -1 when not in it; and in the pending-start list.
    int32_t _slots[4] = {-1, -1, -1, -1};
    int32_t _pendingStart = -1;
    std::unordered_map<std::string, MessageHandler> _messages;
};

// The events that the concrete type T defines: those whose virtual T (or a
// base between T and Behaviour) overrides. An override the check cannot
// see (not accessible) counts as defined.
template <typename T>
constexpr BehaviourEvents DefinedEventsOf() {
    static_assert(std::is_base_of_v<Behaviour, T>, "DefinedEventsOf needs a Behaviour type");
    using B = Behaviour;
    BehaviourEvents events = BehaviourEvents::None;
    auto note = [&events](bool inherited, BehaviourEvents event) {
        if (!inherited) events |= event;
    };
    // clang-format off
    note(requires { requires std::is_same_v<decltype(&T::Awake), void (B::*)()>; },
         BehaviourEvents::Awake);
    note(requires { requires std::is_same_v<decltype(&T::OnEnable), void (B::*)()>; },
         BehaviourEvents::OnEnable);
    note(requires { requires std::is_same_v<decltype(&T::Start), void (B::*)()>; },
         BehaviourEvents::Start);
    note(requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (B::*)()>; },
         BehaviourEvents::FixedUpdate);
    note(requires { requires std::is_same_v<decltype(&T::Update), void (B::*)()>; },
         BehaviourEvents::Update);
    note(requires { requires std::is_same_v<decltype(&T::LateUpdate), void (B::*)()>; },
         BehaviourEvents::LateUpdate);
    note(requires { requires std::is_same_v<decltype(&T::OnDisable), void (B::*)()>; },
         BehaviourEvents::OnDisable);
    note(requires { requires std::is_same_v<decltype(&T::OnDestroy), void (B::*)()>; },
         BehaviourEvents::OnDestroy);
    note(requires { requires std::is_same_v<decltype(&T::OnApplicationFocus), void (B::*)(bool)>; },
         BehaviourEvents::OnApplicationFocus);
    note(requires { requires std::is_same_v<decltype(&T::OnApplicationQuit), void (B::*)()>; },
         BehaviourEvents::OnApplicationQuit);
    note(requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), void (B::*)(Collider&)>; },
         BehaviourEvents::OnTriggerEnter);
    note(requires { requires std::is_same_v<decltype(&T::OnTriggerStay), void (B::*)(Collider&)>; },
         BehaviourEvents::OnTriggerStay);
    note(requires { requires std::is_same_v<decltype(&T::OnTriggerExit), void (B::*)(Collider&)>; },
         BehaviourEvents::OnTriggerExit);
    note(requires { requires std::is_same_v<decltype(&T::OnCollisionEnter), void (B::*)(const Collision&)>; },
         BehaviourEvents::OnCollisionEnter);
    note(requires { requires std::is_same_v<decltype(&T::OnCollisionStay), void (B::*)(const Collision&)>; },
         BehaviourEvents::OnCollisionStay);
    note(requires { requires std::is_same_v<decltype(&T::OnCollisionExit), void (B::*)(const Collision&)>; },
         BehaviourEvents::OnCollisionExit);
    // clang-format on
    return events;
}

}  // namespace rovane::engine
