// The cross-binding adaptor of script behaviours: script classes derived from
// the engine's behaviour class (Rovane.Engine.Behaviour) get as native
// counterpart a BehaviourAdapter::Adaptor, an engine behaviour component that
// holds the script instance and its domain and forwards the engine's events to
// the instance's methods of the same names.
//
// Forwarding rules of the Adaptor: every event but Awake is forwarded only
// when `isRBehaviour` is false and `isBehaviour` is true; Awake ignores both.
// (The flags have setters: the engine is told at once which events remain.)
// Awake, OnEnable and OnDisable do nothing without an instance (and so do the
// other events). Each method is looked up once per adaptor, by name and
// parameter count on the script type and its script base types; a missing
// method is remembered and costs nothing later. The awake forwarding (which
// the engine calls when the component wakes, and the component redirections
// and the class binder call by hand once they have set the instance) calls
// "Awake" when the script type has it, sets `awaked`, then runs the OnEnable
// forwarding; OnEnable is forwarded only once `awaked` is set, so a script
// type without Awake never gets OnEnable. Errors of a script method pass to
// the engine, which logs them and goes on with the next event. The trigger
// events get the other collider's wrapper, the collision events a
// Rovane.Engine.Collision of the other collider.
//
// The frame events of adaptors whose domain has this registration go to the
// script domain in one call per run of adaptors (EventBatch). The adaptor
// lives on its scene object like any component; it keeps its instance
// (strong GC handle) and domain until destroyed. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/frame_batch.h"
#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/domain.h"
#include "script/runtime/script_method.h"
#include "script/runtime/script_thunk.h"

namespace rovane::script {

class BehaviourAdapter : public script::CrossBindingAdaptor {
  public:
    class Adaptor;
    class EventBatch;

    BehaviourAdapter();
    ~BehaviourAdapter() override;

    std::string BaseCLRType() const override { return "Rovane.Engine.Behaviour"; }
    std::string AdaptorType() const override { return "BehaviourAdapter.Adaptor"; }
    // A detached Adaptor (attached to no scene object) for the instance.
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;

    // The frame batch of the adaptors of `appdomain` (one domain per registration).
    EventBatch& BatchFor(script::Domain& appdomain);

  private:
    std::unique_ptr<EventBatch> _batch;
};

// Runs the FixedUpdate, Update and LateUpdate of a pass's run of adaptors in
// one call into the script domain (Rovane.Engine.FrameEvents): each adaptor
// registers its instance's frame methods there once and its slot is its
// cookie. Keeps the pass's order and hands the pass back after a lifecycle
// change (engine/core/frame_batch.h). Main thread.
class BehaviourAdapter::EventBatch : public engine::FrameBatch {
  public:
    explicit EventBatch(script::Domain& appdomain);
    ~EventBatch() override;

    // A slot for `adaptor`'s instance and the frame methods its type has.
    int32_t Register(const Adaptor& adaptor, const script::ScriptObject& instance);
    void Unregister(int32_t slot);
    size_t Run(engine::BehaviourEvents event, const int32_t* cookies, size_t count,
               const uint64_t& lifecycleChanges) override;

  private:
    script::Domain& _appdomain;
    script::ScriptThunk<int32_t(MonoObject*, MonoObject*, MonoObject*, MonoObject*)> _register;
    script::ScriptThunk<void(int32_t)> _unregister;
    script::ScriptThunk<int32_t(int32_t, int64_t, int32_t, int64_t)> _run;
};

class BehaviourAdapter::Adaptor : public engine::Behaviour, public script::CrossBindingInstance {
  public:
    // Used when the engine adds the component; the instance comes later.
    Adaptor();
    Adaptor(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance);
    ~Adaptor() override;

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }
    // Setting the instance looks up its frame and physics events at once and
    // tells the engine which of them it defines (the others cost nothing).
    void SetILInstance(script::ScriptObject instance);
    void SetAppDomain(std::shared_ptr<script::Domain> appdomain);
    // A reload of the scripts: `instance`, of the class of the same name in
    // the newer `appdomain`, takes the place of the current one. The engine's
    // life-cycle state stays (no second Awake or Start, `awaked` kept); the
    // method lookups and the frame batch follow the new instance.
    void ReplaceILInstance(std::shared_ptr<script::Domain> appdomain, script::ScriptObject instance);

    // Set by the class binder for subclasses of "Rovane.Core.RBehaviour" (false at first).
    bool isRBehaviour() const { return _isRBehaviour; }
    void SetIsRBehaviour(bool value);
    // The script type derives from the engine's behaviour class (true at
    // first); the binder overwrites it.
    bool isBehaviour() const { return _isBehaviour; }
    void SetIsBehaviour(bool value);
    // "Awake" has been forwarded.
    bool awaked() const { return _awaked; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnDisable() override;
    void OnDestroy() override;

    // The instance's text form (see script::AdaptorText).
    std::string ToString() const { return script::AdaptorText(_instance); }

  private:
    using Cached = std::optional<script::AdaptedMethod>;
    bool Forwards() const { return !_isRBehaviour && _isBehaviour && _instance; }
    const Cached& Lookup(Cached& method, bool& got, const char* name, int parameterCount);
    void Forward(Cached& method, bool& got, const char* name);
    // One-argument events: the argument (a wrapper) is made only when the script handles the event.
    void ForwardTrigger(Cached& method, bool& got, const char* name, engine::Collider& other);
    void ForwardCollision(Cached& method, bool& got, const char* name, const engine::Collision& collision);
    void NoteDefinedEvents();
    // Joins (or leaves) the domain's frame batch as instance and domain allow.
    void Bind();
    void Unbind();
    friend class EventBatch;

    bool _isRBehaviour = false;
    bool _isBehaviour = true;
    MonoObject* _target = nullptr;  // the instance, pinned
    EventBatch* _batch = nullptr;
    int32_t _batchSlot = -1;
    script::ScriptObject _instance;
    // The instance's type, asked once (asking the runtime each time costs).
    std::optional<script::ScriptType> _instanceType;
    std::unique_ptr<script::detail::GcHandle> _pinned;
    std::shared_ptr<script::Domain> _appdomain;
    // The lookups, per the instance's script type.
    struct Caches {
        Cached mAwakeMethod;
        bool mAwakeMethodGot = false;
        Cached mStartMethod;
        bool mStartMethodGot = false;
        Cached mUpdateMethod;
        bool mUpdateMethodGot = false;
        Cached mFixedUpdateMethod;
        bool mFixedUpdateMethodGot = false;
        Cached mLateUpdateMethod;
        bool mLateUpdateMethodGot = false;
        Cached mOnEnableMethod;
        bool mOnEnableMethodGot = false;
        Cached mOnDisableMethod;
        bool mOnDisableMethodGot = false;
        Cached mDestroyMethod;
        bool mDestroyMethodGot = false;
        Cached mOnTriggerEnterMethod;
        bool mOnTriggerEnterMethodGot = false;
        Cached mOnTriggerStayMethod;
        bool mOnTriggerStayMethodGot = false;
        Cached mOnTriggerExitMethod;
        bool mOnTriggerExitMethodGot = false;
        Cached mOnCollisionEnterMethod;
        bool mOnCollisionEnterMethodGot = false;
        Cached mOnCollisionStayMethod;
        bool mOnCollisionStayMethodGot = false;
        Cached mOnCollisionExitMethod;
        bool mOnCollisionExitMethodGot = false;
    };
    // Out of line: the frame passes touch none of this.
    std::unique_ptr<Caches> _caches = std::make_unique<Caches>();
    bool _awaked = false;
};

}  // namespace rovane::script
