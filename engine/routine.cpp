/*
 * Drives a coroutine step by step and owns its frame, which is destroyed with the routine or when
 * another is moved in.
 */
#include "engine/routine.h"

#include <stdexcept>

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        // Emptying the source keeps two routines from destroying one frame.
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

bool Routine::MoveNext() {
    if (!_handle || _handle.done()) return false;
    if (_running) throw std::logic_error("a routine cannot advance itself");
    _running = true;
    _handle.resume();
    _running = false;
    // Taken out of the promise before the rethrow, so one error is thrown once.
    if (auto error = std::exchange(_handle.promise().error, nullptr)) std::rethrow_exception(error);
    return !_handle.done();
}

RoutineValue Routine::Current() {
    if (!_handle || _handle.done()) return std::monostate{};
    return _handle.promise().current;
}

void Routine::Reset() { throw std::logic_error("a coroutine routine cannot be reset"); }

bool Routine::IsFinished() const { return !_handle || _handle.done(); }

}  // namespace engine
