/*
 * Steps a coroutine frame one yield at a time and destroys it with its owner. MoveNext() resumes
 * the body up to its next co_yield, and Current() returns a copy of the value the promise stored
 * there. Both treat an empty (moved-from) handle like a finished body.
 */
#include "engine/core/routine.h"

#include <stdexcept>

namespace rovane::engine {

namespace {

// The routine this one waits on goes first, so that nested routines end
// innermost first.
void DestroyFrame(std::coroutine_handle<Routine::promise_type> handle) {
    if (!handle) return;
    handle.promise().current = std::monostate{};
    handle.destroy();
}

}  // namespace

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        DestroyFrame(_handle);
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    DestroyFrame(_handle);
}

bool Routine::MoveNext() {
    if (!_handle || _handle.done()) return false;
    if (_running) throw std::logic_error("a routine cannot advance itself");
    _running = true;
    _handle.resume();
    _running = false;
    // The promise caught the exception, so resume() returned normally and _running is already
    // cleared. Taking it out throws it once; later calls find the body done and return false.
    if (auto error = std::exchange(_handle.promise().error, nullptr)) std::rethrow_exception(error);
    return !_handle.done();
}

RoutineValue Routine::Current() {
    if (!_handle || _handle.done()) return std::monostate{};
    return _handle.promise().current;
}

void Routine::Reset() {
    throw std::logic_error("a coroutine routine cannot be reset");
}

bool Routine::IsFinished() const {
    return !_handle || _handle.done();
}

}  // namespace rovane::engine
