/*
 * Supplies the parts of the listener list that need no template: comparing two delegates through
 * managed code, and logging a caught failure of whatever type.
 */
#include "script/api/script_listeners.h"

#include <mono/metadata/class.h>

#include "script/runtime/detail/mono_support.h"

namespace rovane::script::detail {

bool ManagedEquals(MonoObject* a, MonoObject* b) {
    if (a == nullptr || b == nullptr) return false;
    if (a == b) return true;
    static MonoMethod* const EQUALS = mono_class_get_method_from_name(mono_get_object_class(), "Equals", 1);
    // Picks the override of a's own class, which for delegates compares target and method instead
    // of identity.
    MonoMethod* equals = mono_object_get_virtual_method(a, EQUALS);
    DomainScope scope(mono_object_get_domain(a));
    void* arguments[] = {b};
    MonoObject* failure = nullptr;
    MonoObject* result = mono_runtime_invoke(equals, a, arguments, &failure);
    // Comes before the unboxing, as a call that threw has no result to unbox.
    ThrowIfManaged(failure);
    return *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

void LogException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        base::Debug::LogException(failure);
    } catch (...) {
        base::Debug::LogException("unknown exception in script code");
    }
}

}  // namespace rovane::script::detail
