/*
 * Logs a captured exception by rethrowing it, since an exception_ptr gives no other access to what
 * it holds.
 */
#include "engine/ui/ui_event.h"

#include <exception>

#include "base/log.h"

namespace rovane::engine::detail {

void LogListenerFailure(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        base::Debug::LogException(failure);
    } catch (...) {
        base::Debug::LogException("unknown exception in a UI event listener");
    }
}

}  // namespace rovane::engine::detail
