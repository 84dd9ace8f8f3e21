/*
 * Lets native routine code step an iterator object that lives in the script domain. After a
 * MoveNext that gives true, Current fetches the script's element and turns it into a value the
 * engine can wait on; a yielded iterator is wrapped in an adaptor of its own, found through the
 * domain. The script methods are resolved on first use and kept per adaptor. The _running flag
 * ties MoveNext, Dispose and the destructor together, so that an iterator dropped midway still
 * gets its Dispose.
 */
#include "script/hotfix/iterator_adapter.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>

#include <exception>

#include "base/log.h"
#include "engine/core/async_operation.h"
#include "engine/core/routine_scheduler.h"
#include "script/api/managed_error.h"
#include "script/api/script_asset_requests.h"
#include "script/api/script_routines.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/runtime.h"

namespace rovane::script {

namespace {

// A wait until a script-started routine has ended (yielding its Coroutine).
class RoutineEnd final : public engine::AsyncOperation {
  public:
    explicit RoutineEnd(engine::RoutineHandle routine) : _routine(std::move(routine)) {}
    bool IsDone() const override { return !_routine.IsRunning(); }
    // There is no partial progress to report: 0 while the routine runs, then 1.
    float Progress() const override { return IsDone() ? 1.0f : 0.0f; }

  private:
    engine::RoutineHandle _routine;
};

// T must have the size of the managed field, because Mono copies the field's raw bytes into
// `value`: float for "seconds", int64_t for "_id". A field that is not found gives zero.
template <typename T>
T FieldOf(MonoObject* object, const char* className, const char* fieldName) {
    MonoClassField* field = mono_class_get_field_from_name(script::detail::ApiClass(className), fieldName);
    T value{};
    if (field != nullptr) mono_field_get_value(object, field, &value);
    return value;
}

MonoClass* EnumeratorClass() {
    static MonoClass* klass = mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator");
    return klass;
}

}  // namespace

std::shared_ptr<script::CrossBindingInstance> IteratorAdapter::CreateCLRInstance(
    script::Domain& appdomain, const script::ScriptObject& instance) {
    // shared_from_this needs a domain already owned by a shared_ptr and throws std::bad_weak_ptr
    // otherwise. The adaptor's share keeps the domain alive for as long as it may call into it.
    return std::make_shared<Adaptor>(instance, appdomain.shared_from_this());
}

IteratorAdapter::Adaptor::Adaptor(script::ScriptObject instance, std::shared_ptr<script::Domain> appdomain)
    : _instance(std::move(instance)), _appdomain(std::move(appdomain)) {}

IteratorAdapter::Adaptor::~Adaptor() {
    // Nothing is owed to an iterator that was never advanced, has ended or was disposed; and once
    // the runtime is down no script method can be called.
    if (!_running || !script::Runtime::IsStarted()) return;
    try {
        Dispose();
    } catch (const std::exception& error) {
        // A destructor is noexcept, so an exception leaving it would end the process; a failing
        // script Dispose is logged instead.
        base::Debug::LogException(error);
    }
}

// `method` and `got` must be the pair of one member. The separate flag tells "not looked up yet"
// from "looked up, none there", so a missing method is not searched for again. The returned
// reference points into the adaptor.
const IteratorAdapter::Adaptor::Cached& IteratorAdapter::Adaptor::Lookup(Cached& method, bool& got,
                                                                         const char* name,
                                                                         const char* otherName) {
    if (!got) {
        script::ScriptType type = _instance.Type();
        method = script::AdaptedMethod::Find(type, name, 0);
        // An explicit interface implementation carries the interface's full name as its method
        // name, which is what this second try finds.
        if (!method && otherName != nullptr) method = script::AdaptedMethod::Find(type, otherName, 0);
        got = true;
    }
    return method;
}

bool IteratorAdapter::Adaptor::MoveNext() {
    const Cached& moveNext = Lookup(mMoveNextMethod, mMoveNextMethodGot, "MoveNext", nullptr);
    if (!moveNext) {
        _running = false;
        return false;
    }
    script::Value result = moveNext->Invoke(_instance);
    const bool* more = std::get_if<bool>(&result);
    if (more == nullptr) {
        throw script::ManagedError("System", "InvalidCastException",
                                   "MoveNext of " + _instance.Type().FullName() + " did not return a bool");
    }
    // Set only after the call has returned a bool: true means the script is suspended at a yield
    // and a drop must dispose it, false that it has ended.
    _running = *more;
    return *more;
}

script::Value IteratorAdapter::Adaptor::CurrentValue() {
    const Cached& current = Lookup(mCurrentMethod, mCurrentMethodGot, "get_Current",
                                   "System.Collections.IEnumerator.get_Current");
    if (!current) return {};
    return current->Invoke(_instance);
}

engine::RoutineValue IteratorAdapter::Adaptor::Current() {
    return ToRoutineValue(CurrentValue());
}

engine::RoutineValue IteratorAdapter::Adaptor::ToRoutineValue(const script::Value& value) {
    // Null, texts and numbers mean nothing to a routine: the next frame.
    const auto* current = std::get_if<script::ScriptObject>(&value);
    // `current` points into `value`, and stays usable below for wrapping a nested iterator.
    MonoObject* object = current ? current->Get() : nullptr;
    if (object == nullptr) return std::monostate{};
    if (script::detail::IsApiInstance(object, "Rovane.Engine.WaitForSeconds")) {
        // A script's WaitForSeconds whose field holds 2.5 becomes an engine wait of 2.5.
        return engine::WaitForSeconds{FieldOf<float>(object, "Rovane.Engine.WaitForSeconds", "seconds")};
    }
    if (script::detail::IsApiInstance(object, "Rovane.Engine.Coroutine")) {
        auto routine =
            script::ScriptRoutines::Find(FieldOf<int64_t>(object, "Rovane.Engine.Coroutine", "_id"));
        return std::shared_ptr<engine::AsyncOperation>(std::make_shared<RoutineEnd>(std::move(routine)));
    }
    if (script::detail::IsApiInstance(object, "Rovane.Engine.AssetRequest")) {
        auto request =
            script::ScriptAssetRequests::Find(FieldOf<int64_t>(object, "Rovane.Engine.AssetRequest", "_id"));
        if (request) return std::shared_ptr<engine::AsyncOperation>(std::move(request));
        return std::monostate{};  // released: it was done
    }
    if (mono_object_isinst(object, EnumeratorClass()) != nullptr) {
        auto adaptor = _appdomain->FindCrossBindingAdaptor("System.Collections.IEnumerator");
        if (adaptor) {
            // CreateCLRInstance returns the script-facing base, while the engine needs its own
            // enumerator interface; an adaptor without that interface falls through to the next
            // frame.
            auto nested = std::dynamic_pointer_cast<engine::IEnumerator>(
                adaptor->CreateCLRInstance(*_appdomain, *current));
            if (nested) return nested;
        }
    }
    return std::monostate{};
}

void IteratorAdapter::Adaptor::Reset() {
    if (const Cached& reset = Lookup(mResetMethod, mResetMethodGot, "Reset", nullptr)) reset->Call(_instance);
}

void IteratorAdapter::Adaptor::Dispose() {
    // Cleared before the call, so that a Dispose that throws is not run a second time by the
    // destructor.
    _running = false;
    if (const Cached& dispose =
            Lookup(mDisposeMethod, mDisposeMethodGot, "Dispose", "System.IDisposable.Dispose")) {
        dispose->Call(_instance);
    }
}

}  // namespace rovane::script
