// The cross-binding adaptor of script iterators: an object implementing the
// class library's iterator interfaces (IEnumerator<object>, IEnumerator,
// IDisposable), typically what a C# iterator method returns, gets as native
// counterpart an IteratorAdapter::Adaptor, an engine routine enumerator
// whose members call the script's: so Behaviour.StartCoroutine runs a script
// iterator as an engine stepped routine.
//
// Members and the script methods they call (each looked up once, by name and
// parameter count, the second name tried when the first is missing; the
// result is remembered):
//   Current  "get_Current", else "System.Collections.IEnumerator.get_Current"
//            (none: nothing, the next frame);
//   Dispose  "Dispose", else "System.IDisposable.Dispose" (none: nothing);
//   MoveNext "MoveNext" (none: false; a result that is not a bool is an
//            InvalidCastException);
//   Reset    "Reset" (none: nothing).
// What the script yields becomes the engine's routine value: null the next
// frame, a WaitForSeconds that much game time, another iterator a nested
// routine, a Coroutine a wait until that routine ends, an AssetRequest a
// wait until it is done; anything else the next frame. A routine that is
// dropped before its end is disposed (its finally blocks run).
// Thread: the routine scheduler's, the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enumerator.h"
#include "script/runtime/adapted_method.h"
#include "script/runtime/cross_binding_adaptor.h"
#include "script/runtime/domain.h"

namespace rovane::script {

class IteratorAdapter : public script::CrossBindingAdaptor {
  public:
    class Adaptor;

    std::string BaseCLRType() const override { return {}; }
    std::vector<std::string> BaseCLRTypes() const override {
        return {"System.Collections.Generic.IEnumerator`1", "System.Collections.IEnumerator",
                "System.IDisposable"};
    }
    std::string AdaptorType() const override { return "IteratorAdapter.Adaptor"; }
    std::shared_ptr<script::CrossBindingInstance> CreateCLRInstance(
        script::Domain& appdomain, const script::ScriptObject& instance) override;
};

class IteratorAdapter::Adaptor : public engine::IEnumerator, public script::CrossBindingInstance {
  public:
    Adaptor(script::ScriptObject instance, std::shared_ptr<script::Domain> appdomain);
    ~Adaptor() override;
    Adaptor(const Adaptor&) = delete;
    Adaptor& operator=(const Adaptor&) = delete;

    const script::ScriptObject& ILInstance() const override { return _instance; }
    script::Domain* AppDomain() const override { return _appdomain.get(); }

    bool MoveNext() override;
    engine::RoutineValue Current() override;
    void Reset() override;
    void Dispose();

    // The script's current element itself (nothing when there is no getter).
    script::Value CurrentValue();
    std::string ToString() const { return script::AdaptorText(_instance); }

  private:
    using Cached = std::optional<script::AdaptedMethod>;
    const Cached& Lookup(Cached& method, bool& got, const char* name, const char* otherName);
    engine::RoutineValue ToRoutineValue(const script::Value& current);

    script::ScriptObject _instance;
    std::shared_ptr<script::Domain> _appdomain;
    Cached mCurrentMethod;
    bool mCurrentMethodGot = false;
    Cached mDisposeMethod;
    bool mDisposeMethodGot = false;
    Cached mMoveNextMethod;
    bool mMoveNextMethodGot = false;
    Cached mResetMethod;
    bool mResetMethodGot = false;
    // MoveNext has run and not yet reported the end: a drop must dispose.
    bool _running = false;
};

}  // namespace rovane::script
