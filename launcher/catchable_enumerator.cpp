#include "launcher/catchable_enumerator.h"

#include <exception>
#include <utility>

namespace rovane::launcher {

CatchableEnumerator::CatchableEnumerator(std::shared_ptr<engine::IEnumerator> enumerator, Callback callback)
    : enumerator(std::move(enumerator)) {
    if (callback) exceptionCallback.push_back(std::move(callback));
}

bool CatchableEnumerator::MoveNext() {
    // Tested before the wrapped routine is stepped, so its code after the wait never runs as if
    // the nested routine had succeeded.
    if (subExceptionCatched) {
        RaiseException();
        return false;
    }
    if (!enumerator) return false;
    try {
        return enumerator->MoveNext();
    } catch (...) {
        // The wrapper's contract: the failure ends the routine here and is
        // reported through the callbacks only.
        RaiseException();
        return false;
    }
}

engine::RoutineValue CatchableEnumerator::Current() {
    if (!enumerator) return std::monostate{};
    engine::RoutineValue value = enumerator->Current();
    auto* nested = std::get_if<std::shared_ptr<engine::IEnumerator>>(&value);
    if (nested == nullptr || !*nested) return value;
    // An existing wrapper keeps its own callbacks and gains this parent's; wrapping it again would
    // add a needless layer.
    if (auto wrapper = std::dynamic_pointer_cast<CatchableEnumerator>(*nested)) {
        wrapper->BindExceptionCallback(SubExceptionCallback());
        return value;
    }
    return std::shared_ptr<engine::IEnumerator>(
        std::make_shared<CatchableEnumerator>(std::move(*nested), SubExceptionCallback()));
}

void CatchableEnumerator::Reset() {
    if (enumerator) enumerator->Reset();
}

void CatchableEnumerator::SubExceptionCall() {
    subExceptionCatched = true;
}

void CatchableEnumerator::BindExceptionCallback(Callback callback) {
    if (callback) exceptionCallback.push_back(std::move(callback));
}

void CatchableEnumerator::RaiseException() {
    // A copy: a callback may bind further callbacks or drop this wrapper.
    auto callbacks = exceptionCallback;
    for (auto& callback : callbacks) callback();
}

CatchableEnumerator::Callback CatchableEnumerator::SubExceptionCallback() {
    // A strong handle could form a cycle, as the parent's routine may hold the nested wrapper.
    // Once the parent is gone the callback does nothing.
    std::weak_ptr<CatchableEnumerator> self = weak_from_this();
    return [self] {
        if (auto parent = self.lock()) parent->SubExceptionCall();
    };
}

}  // namespace rovane::launcher
