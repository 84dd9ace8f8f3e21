/*
 * Passes engine behaviour events on to the methods of a script object. Each event override hands
 * its cache slot to Forward, ForwardTrigger or ForwardCollision, which find the script method by
 * name and parameter count on first use and call it on the held instance. SetILInstance replaces
 * that instance, drops the cached methods when the type changes and recomputes which events are
 * declared to the engine. Awake sets `_awaked`, without which OnEnable forwards nothing.
 */
#include "hotfix/behaviour_adapter.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include "engine/collider.h"
#include "engine/collision.h"
#include "script/detail/api_classes.h"
#include "script/detail/mono_support.h"
#include "script/object_wrappers.h"

namespace {

// A Rovane.Engine.Collision for the other collider of a contact.
MonoObject* NewCollision(MonoDomain* domain, const engine::Collision& collision) {
    MonoClass* klass = script::detail::ApiClass("Rovane.Engine.Collision");
    MonoMethod* constructor = klass ? mono_class_get_method_from_name(klass, ".ctor", 1) : nullptr;
    // One test covers both a missing class and a missing constructor, since a null class leaves
    // `constructor` null.
    if (constructor == nullptr) throw std::logic_error("the script API has no Rovane.Engine.Collision(Collider)");
    script::detail::DomainScope scope(domain);
    // This only allocates the object; the constructor has to be invoked separately below.
    MonoObject* made = mono_object_new(domain, klass);
    void* arguments[] = {script::ObjectWrappers::Get(domain, collision.collider)};
    MonoObject* failure = nullptr;
    // Mono hands a managed exception back through the last argument, so `failure` must be examined
    // before `made` is used.
    mono_runtime_invoke(constructor, made, arguments, &failure);
    script::detail::ThrowIfManaged(failure);
    return made;
}

}  // namespace

std::shared_ptr<script::CrossBindingInstance> BehaviourAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    // The domain must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    return std::make_shared<Adaptor>(appdomain.shared_from_this(), instance);
}

BehaviourAdapter::Adaptor::Adaptor() = default;

BehaviourAdapter::Adaptor::Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : _appdomain(std::move(appdomain)) {
    // Going through the setter rather than initialising the member also declares the events of the
    // first instance.
    SetILInstance(std::move(instance));
}

void BehaviourAdapter::Adaptor::SetILInstance(script::ScriptObject instance) {
    // A new instance (of perhaps another type) gets its own lookups.
    if (_instance && instance && !(_instance.Type() == instance.Type())) {
        // Methods were found on the old type, so they cannot serve the new one. Clearing `_awaked`
        // holds OnEnable back until Awake has run for the new instance. An instance of the same
        // type keeps both.
        _caches = Caches();
        _awaked = false;
    }
    _instance = std::move(instance);
    // Must follow the assignment, because the lookups ask the new instance for its type.
    NoteDefinedEvents();
}

// The engine calls only the events the script type handles; the life-cycle
// events stay (the awake and enable rules live in them).
void BehaviourAdapter::Adaptor::NoteDefinedEvents() {
    using engine::BehaviourEvents;
    // Without an instance these five are the whole set.
    BehaviourEvents events = BehaviourEvents::Awake | BehaviourEvents::OnEnable | BehaviourEvents::Start |
                             BehaviourEvents::OnDisable | BehaviourEvents::OnDestroy;
    if (_instance) {
        // The references bind to the adaptor's own cache slots, so a lookup made here is the one
        // the later event calls reuse.
        struct Event {
            Cached& method;
            bool& got;
            const char* name;
            int parameters;
            BehaviourEvents flag;
        };
        for (const Event& event : {Event{_caches.mFixedUpdateMethod, _caches.mFixedUpdateMethodGot, "FixedUpdate", 0, BehaviourEvents::FixedUpdate},
                                   Event{_caches.mUpdateMethod, _caches.mUpdateMethodGot, "Update", 0, BehaviourEvents::Update},
                                   Event{_caches.mLateUpdateMethod, _caches.mLateUpdateMethodGot, "LateUpdate", 0, BehaviourEvents::LateUpdate},
                                   Event{_caches.mOnTriggerEnterMethod, _caches.mOnTriggerEnterMethodGot, "OnTriggerEnter", 1, BehaviourEvents::OnTriggerEnter},
                                   Event{_caches.mOnTriggerStayMethod, _caches.mOnTriggerStayMethodGot, "OnTriggerStay", 1, BehaviourEvents::OnTriggerStay},
                                   Event{_caches.mOnTriggerExitMethod, _caches.mOnTriggerExitMethodGot, "OnTriggerExit", 1, BehaviourEvents::OnTriggerExit},
                                   Event{_caches.mOnCollisionEnterMethod, _caches.mOnCollisionEnterMethodGot, "OnCollisionEnter", 1,
                                         BehaviourEvents::OnCollisionEnter},
                                   Event{_caches.mOnCollisionStayMethod, _caches.mOnCollisionStayMethodGot, "OnCollisionStay", 1,
                                         BehaviourEvents::OnCollisionStay},
                                   Event{_caches.mOnCollisionExitMethod, _caches.mOnCollisionExitMethodGot, "OnCollisionExit", 1,
                                         BehaviourEvents::OnCollisionExit}}) {
            // A type that defines just Update and a one-parameter OnTriggerEnter ends with seven
            // flags: the five above and these two.
            if (Lookup(event.method, event.got, event.name, event.parameters)) events |= event.flag;
        }
    }
    SetDefinedEvents(events);
}

const BehaviourAdapter::Adaptor::Cached& BehaviourAdapter::Adaptor::Lookup(Cached& method, bool& got, const char* name,
                                                                           int parameterCount) {
    // `got` is kept apart from `method` so that a failed search is remembered too; an empty
    // `method` alone would be searched for again at each event. The search reads the type of
    // `_instance`, so callers check that there is one to ask before coming here.
    if (!got) {
        method = script::AdaptedMethod::Find(_instance.Type(), name, parameterCount);
        got = true;
    }
    return method;
}

// A script type without the method is no error: the event is dropped.
void BehaviourAdapter::Adaptor::Forward(Cached& method, bool& got, const char* name) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 0)) found->Call(_instance);
}

void BehaviourAdapter::Adaptor::ForwardTrigger(Cached& method, bool& got, const char* name, engine::Collider& other) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 1)) {
        // The wrapper for the collider is requested only after a method was found, so a type
        // without a handler costs no conversion.
        found->Call(_instance, script::ObjectWrappers::Get(_instance.Domain(), &other));
    }
}

void BehaviourAdapter::Adaptor::ForwardCollision(Cached& method, bool& got, const char* name,
                                                 const engine::Collision& collision) {
    if (!Forwards()) return;
    // Each forwarded contact builds a new managed Collision, and only when the script has a method
    // to receive it.
    if (const Cached& found = Lookup(method, got, name, 1)) found->Call(_instance, NewCollision(_instance.Domain(), collision));
}

void BehaviourAdapter::Adaptor::Awake() {
    if (!_instance) {
        // Added without an instance (AddComponent notes every override): no frame events until one comes.
        NoteDefinedEvents();
        return;
    }
    const Cached& awake = Lookup(_caches.mAwakeMethod, _caches.mAwakeMethodGot, "Awake", 0);
    // A type without an Awake method leaves `_awaked` false, so its OnEnable is not forwarded
    // either.
    if (!awake) return;
    awake->Call(_instance);
    // Set after the script's Awake has returned and before OnEnable, which does nothing while the
    // flag is false.
    _awaked = true;
    OnEnable();
}

void BehaviourAdapter::Adaptor::OnEnable() {
    if (_awaked) Forward(_caches.mOnEnableMethod, _caches.mOnEnableMethodGot, "OnEnable");
}

// Unlike OnEnable, this does not test `_awaked`, so a type without an Awake method can still
// receive Start. The same holds for the frame events, OnDisable and OnDestroy.
void BehaviourAdapter::Adaptor::Start() { Forward(_caches.mStartMethod, _caches.mStartMethodGot, "Start"); }

void BehaviourAdapter::Adaptor::Update() { Forward(_caches.mUpdateMethod, _caches.mUpdateMethodGot, "Update"); }

void BehaviourAdapter::Adaptor::FixedUpdate() { Forward(_caches.mFixedUpdateMethod, _caches.mFixedUpdateMethodGot, "FixedUpdate"); }

void BehaviourAdapter::Adaptor::LateUpdate() { Forward(_caches.mLateUpdateMethod, _caches.mLateUpdateMethodGot, "LateUpdate"); }

// The slot, its flag and the name must belong to the same event here and in NoteDefinedEvents:
// whichever call comes first fills the slot, and later ones use it without looking at the name
// again.
void BehaviourAdapter::Adaptor::OnTriggerEnter(engine::Collider& other) {
    ForwardTrigger(_caches.mOnTriggerEnterMethod, _caches.mOnTriggerEnterMethodGot, "OnTriggerEnter", other);
}

void BehaviourAdapter::Adaptor::OnTriggerStay(engine::Collider& other) {
    ForwardTrigger(_caches.mOnTriggerStayMethod, _caches.mOnTriggerStayMethodGot, "OnTriggerStay", other);
}

void BehaviourAdapter::Adaptor::OnTriggerExit(engine::Collider& other) {
    ForwardTrigger(_caches.mOnTriggerExitMethod, _caches.mOnTriggerExitMethodGot, "OnTriggerExit", other);
}

void BehaviourAdapter::Adaptor::OnCollisionEnter(const engine::Collision& collision) {
    ForwardCollision(_caches.mOnCollisionEnterMethod, _caches.mOnCollisionEnterMethodGot, "OnCollisionEnter", collision);
}

void BehaviourAdapter::Adaptor::OnCollisionStay(const engine::Collision& collision) {
    ForwardCollision(_caches.mOnCollisionStayMethod, _caches.mOnCollisionStayMethodGot, "OnCollisionStay", collision);
}

void BehaviourAdapter::Adaptor::OnCollisionExit(const engine::Collision& collision) {
    ForwardCollision(_caches.mOnCollisionExitMethod, _caches.mOnCollisionExitMethodGot, "OnCollisionExit", collision);
}

void BehaviourAdapter::Adaptor::OnDisable() { Forward(_caches.mOnDisableMethod, _caches.mOnDisableMethodGot, "OnDisable"); }

// The method is found by the text "OnDestroy"; the different name of the slot plays no part.
// NoteDefinedEvents does not look this method up, so the search happens when the event is first
// forwarded.
void BehaviourAdapter::Adaptor::OnDestroy() { Forward(_caches.mDestroyMethod, _caches.mDestroyMethodGot, "OnDestroy"); }
