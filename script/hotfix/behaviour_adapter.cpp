#include "script/hotfix/behaviour_adapter.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <string>
#include <utility>

#include "base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "script/api/object_wrappers.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/runtime.h"

namespace rovane::script {

namespace {

// A Rovane.Engine.Collision for the other collider of a contact.
MonoObject* NewCollision(MonoDomain* domain, const engine::Collision& collision) {
    MonoClass* klass = script::detail::ApiClass("Rovane.Engine.Collision");
    MonoMethod* constructor = klass ? mono_class_get_method_from_name(klass, ".ctor", 1) : nullptr;
    if (constructor == nullptr)
        throw std::logic_error("the script API has no Rovane.Engine.Collision(Collider)");
    script::detail::DomainScope scope(domain);
    MonoObject* made = mono_object_new(domain, klass);
    void* arguments[] = {script::ObjectWrappers::Get(domain, collision.collider)};
    MonoObject* failure = nullptr;
    mono_runtime_invoke(constructor, made, arguments, &failure);
    script::detail::ThrowIfManaged(failure);
    return made;
}

script::ScriptMethod FrameEventsMethod(script::Domain& appdomain, const char* name, int parameters) {
    auto type = appdomain.ApiAssembly().FindType("Rovane.Engine.FrameEvents");
    auto method = type ? script::ScriptMethod::Find(*type, name, parameters) : std::nullopt;
    if (!method) throw std::logic_error(std::string("the script API has no FrameEvents.") + name);
    return *method;
}

// A method's reflection object, for the script side to make its delegate; null for none.
MonoObject* MethodObject(script::Domain& appdomain, const std::optional<script::AdaptedMethod>& method) {
    if (!method) return nullptr;
    script::detail::DomainScope scope(appdomain.Native());
    return reinterpret_cast<MonoObject*>(
        mono_method_get_object(appdomain.Native(), method->Method().Native(), nullptr));
}

int32_t FrameEventIndex(engine::BehaviourEvents event) {
    switch (event) {
        case engine::BehaviourEvents::FixedUpdate:
            return 0;
        case engine::BehaviourEvents::Update:
            return 1;
        case engine::BehaviourEvents::LateUpdate:
            return 2;
        default:
            throw std::invalid_argument("frame batches run FixedUpdate, Update and LateUpdate only");
    }
}

}  // namespace

BehaviourAdapter::BehaviourAdapter() = default;

BehaviourAdapter::~BehaviourAdapter() = default;

std::shared_ptr<script::CrossBindingInstance> BehaviourAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    return std::make_shared<Adaptor>(appdomain.shared_from_this(), instance);
}

BehaviourAdapter::EventBatch& BehaviourAdapter::BatchFor(script::Domain& appdomain) {
    if (!_batch) _batch = std::make_unique<EventBatch>(appdomain);
    return *_batch;
}

BehaviourAdapter::EventBatch::EventBatch(script::Domain& appdomain)
    : _appdomain(appdomain),
      _register(FrameEventsMethod(appdomain, "Register", 4)),
      _unregister(FrameEventsMethod(appdomain, "Unregister", 1)),
      _run(FrameEventsMethod(appdomain, "Run", 4)) {}

BehaviourAdapter::EventBatch::~EventBatch() = default;

int32_t BehaviourAdapter::EventBatch::Register(const Adaptor& adaptor, const script::ScriptObject& instance) {
    // The reflection objects stay reachable from this stack, which the collector scans.
    return _register(instance.Get(), MethodObject(_appdomain, adaptor._caches->mFixedUpdateMethod),
                     MethodObject(_appdomain, adaptor._caches->mUpdateMethod),
                     MethodObject(_appdomain, adaptor._caches->mLateUpdateMethod));
}

void BehaviourAdapter::EventBatch::Unregister(int32_t slot) {
    _unregister(slot);
}

size_t BehaviourAdapter::EventBatch::Run(engine::BehaviourEvents event, const int32_t* cookies, size_t count,
                                         const uint64_t& lifecycleChanges) {
    return static_cast<size_t>(_run(FrameEventIndex(event), reinterpret_cast<int64_t>(cookies),
                                    static_cast<int32_t>(count),
                                    reinterpret_cast<int64_t>(&lifecycleChanges)));
}

BehaviourAdapter::Adaptor::Adaptor() = default;

BehaviourAdapter::Adaptor::Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance)
    : _appdomain(std::move(appdomain)) {
    SetILInstance(std::move(instance));
}

BehaviourAdapter::Adaptor::~Adaptor() {
    if (!script::Runtime::IsStarted()) return;
    try {
        Unbind();
    } catch (const std::exception& error) {
        base::Debug::LogException(error);
    }
}

void BehaviourAdapter::Adaptor::SetILInstance(script::ScriptObject instance) {
    Unbind();
    // A new instance (of perhaps another type) gets its own lookups.
    if (_instance && instance && !(_instance.Type() == instance.Type())) {
        _caches = std::make_unique<Caches>();
        _awaked = false;
    }
    _instance = std::move(instance);
    _instanceType = _instance ? std::optional<script::ScriptType>(_instance.Type()) : std::nullopt;
    // Held in place, so that calls pass the object without asking its handle each time.
    _pinned = _instance ? std::make_unique<script::detail::GcHandle>(_instance.Get(), true) : nullptr;
    _target = _pinned ? _pinned->Target() : nullptr;
    NoteDefinedEvents();
    Bind();
}

void BehaviourAdapter::Adaptor::SetIsRBehaviour(bool value) {
    _isRBehaviour = value;
    NoteDefinedEvents();
}

void BehaviourAdapter::Adaptor::SetIsBehaviour(bool value) {
    _isBehaviour = value;
    NoteDefinedEvents();
}

void BehaviourAdapter::Adaptor::SetAppDomain(std::shared_ptr<script::Domain> appdomain) {
    Unbind();
    _appdomain = std::move(appdomain);
    Bind();
}

void BehaviourAdapter::Adaptor::ReplaceILInstance(std::shared_ptr<script::Domain> appdomain,
                                                  script::ScriptObject instance) {
    const bool awaked = _awaked;
    Unbind();
    _appdomain = std::move(appdomain);
    _caches = std::make_unique<Caches>();
    SetILInstance(std::move(instance));
    _awaked = awaked;
}

void BehaviourAdapter::Adaptor::Bind() {
    if (!_instance || !_appdomain || _batch != nullptr) return;
    auto* registration =
        dynamic_cast<BehaviourAdapter*>(_appdomain->FindCrossBindingAdaptor("Rovane.Engine.Behaviour").get());
    if (registration == nullptr) return;  // a domain without the set-up: the engine calls each event
    EventBatch& batch = registration->BatchFor(*_appdomain);
    _batchSlot = batch.Register(*this, _instance);
    _batch = &batch;
    SetFrameBatch(_batch, _batchSlot);
}

void BehaviourAdapter::Adaptor::Unbind() {
    if (_batch == nullptr) return;
    SetFrameBatch(nullptr);
    EventBatch* batch = std::exchange(_batch, nullptr);
    batch->Unregister(std::exchange(_batchSlot, -1));
}

// The engine calls only the events the script type handles, and none of them
// while the flags hold the forwarding back; the life-cycle events stay (the
// awake and enable rules live in them).
void BehaviourAdapter::Adaptor::NoteDefinedEvents() {
    using engine::BehaviourEvents;
    BehaviourEvents events = BehaviourEvents::Awake | BehaviourEvents::OnEnable | BehaviourEvents::Start |
                             BehaviourEvents::OnDisable | BehaviourEvents::OnDestroy;
    if (Forwards()) {
        struct Event {
            Cached& method;
            bool& got;
            const char* name;
            int parameters;
            BehaviourEvents flag;
        };
        for (const Event& event :
             {Event{_caches->mFixedUpdateMethod, _caches->mFixedUpdateMethodGot, "FixedUpdate", 0,
                    BehaviourEvents::FixedUpdate},
              Event{_caches->mUpdateMethod, _caches->mUpdateMethodGot, "Update", 0, BehaviourEvents::Update},
              Event{_caches->mLateUpdateMethod, _caches->mLateUpdateMethodGot, "LateUpdate", 0,
                    BehaviourEvents::LateUpdate},
              Event{_caches->mOnTriggerEnterMethod, _caches->mOnTriggerEnterMethodGot, "OnTriggerEnter", 1,
                    BehaviourEvents::OnTriggerEnter},
              Event{_caches->mOnTriggerStayMethod, _caches->mOnTriggerStayMethodGot, "OnTriggerStay", 1,
                    BehaviourEvents::OnTriggerStay},
              Event{_caches->mOnTriggerExitMethod, _caches->mOnTriggerExitMethodGot, "OnTriggerExit", 1,
                    BehaviourEvents::OnTriggerExit},
              Event{_caches->mOnCollisionEnterMethod, _caches->mOnCollisionEnterMethodGot, "OnCollisionEnter",
                    1, BehaviourEvents::OnCollisionEnter},
              Event{_caches->mOnCollisionStayMethod, _caches->mOnCollisionStayMethodGot, "OnCollisionStay", 1,
                    BehaviourEvents::OnCollisionStay},
              Event{_caches->mOnCollisionExitMethod, _caches->mOnCollisionExitMethodGot, "OnCollisionExit", 1,
                    BehaviourEvents::OnCollisionExit}}) {
            if (Lookup(event.method, event.got, event.name, event.parameters)) events |= event.flag;
        }
    }
    SetDefinedEvents(events);
}

const BehaviourAdapter::Adaptor::Cached& BehaviourAdapter::Adaptor::Lookup(Cached& method, bool& got,
                                                                           const char* name,
                                                                           int parameterCount) {
    if (!got) {
        method = script::AdaptedMethod::Find(*_instanceType, name, parameterCount);
        got = true;
    }
    return method;
}

void BehaviourAdapter::Adaptor::Forward(Cached& method, bool& got, const char* name) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 0)) found->Call(_target);
}

void BehaviourAdapter::Adaptor::ForwardTrigger(Cached& method, bool& got, const char* name,
                                               engine::Collider& other) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 1)) {
        found->Call(_target, script::ObjectWrappers::Get(_instance.Domain(), &other));
    }
}

void BehaviourAdapter::Adaptor::ForwardCollision(Cached& method, bool& got, const char* name,
                                                 const engine::Collision& collision) {
    if (!Forwards()) return;
    if (const Cached& found = Lookup(method, got, name, 1))
        found->Call(_target, NewCollision(_instance.Domain(), collision));
}

void BehaviourAdapter::Adaptor::Awake() {
    if (!_instance) {
        // Added without an instance (AddComponent notes every override): no frame events until one comes.
        NoteDefinedEvents();
        return;
    }
    const Cached& awake = Lookup(_caches->mAwakeMethod, _caches->mAwakeMethodGot, "Awake", 0);
    if (!awake) return;
    awake->Call(_target);
    _awaked = true;
    OnEnable();
}

void BehaviourAdapter::Adaptor::OnEnable() {
    if (_awaked) Forward(_caches->mOnEnableMethod, _caches->mOnEnableMethodGot, "OnEnable");
}

void BehaviourAdapter::Adaptor::Start() {
    Forward(_caches->mStartMethod, _caches->mStartMethodGot, "Start");
}

void BehaviourAdapter::Adaptor::Update() {
    Forward(_caches->mUpdateMethod, _caches->mUpdateMethodGot, "Update");
}

void BehaviourAdapter::Adaptor::FixedUpdate() {
    Forward(_caches->mFixedUpdateMethod, _caches->mFixedUpdateMethodGot, "FixedUpdate");
}

void BehaviourAdapter::Adaptor::LateUpdate() {
    Forward(_caches->mLateUpdateMethod, _caches->mLateUpdateMethodGot, "LateUpdate");
}

void BehaviourAdapter::Adaptor::OnTriggerEnter(engine::Collider& other) {
    ForwardTrigger(_caches->mOnTriggerEnterMethod, _caches->mOnTriggerEnterMethodGot, "OnTriggerEnter",
                   other);
}

void BehaviourAdapter::Adaptor::OnTriggerStay(engine::Collider& other) {
    ForwardTrigger(_caches->mOnTriggerStayMethod, _caches->mOnTriggerStayMethodGot, "OnTriggerStay", other);
}

void BehaviourAdapter::Adaptor::OnTriggerExit(engine::Collider& other) {
    ForwardTrigger(_caches->mOnTriggerExitMethod, _caches->mOnTriggerExitMethodGot, "OnTriggerExit", other);
}

void BehaviourAdapter::Adaptor::OnCollisionEnter(const engine::Collision& collision) {
    ForwardCollision(_caches->mOnCollisionEnterMethod, _caches->mOnCollisionEnterMethodGot,
                     "OnCollisionEnter", collision);
}

void BehaviourAdapter::Adaptor::OnCollisionStay(const engine::Collision& collision) {
    ForwardCollision(_caches->mOnCollisionStayMethod, _caches->mOnCollisionStayMethodGot, "OnCollisionStay",
                     collision);
}

void BehaviourAdapter::Adaptor::OnCollisionExit(const engine::Collision& collision) {
    ForwardCollision(_caches->mOnCollisionExitMethod, _caches->mOnCollisionExitMethodGot, "OnCollisionExit",
                     collision);
}

void BehaviourAdapter::Adaptor::OnDisable() {
    Forward(_caches->mOnDisableMethod, _caches->mOnDisableMethodGot, "OnDisable");
}

void BehaviourAdapter::Adaptor::OnDestroy() {
    Forward(_caches->mDestroyMethod, _caches->mDestroyMethodGot, "OnDestroy");
}

}  // namespace rovane::script
