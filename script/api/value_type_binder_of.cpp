/*
 * Does the Mono work that value-type binders share whatever their T. ApiValueClass gives Bind the
 * class that SetStaticFlag and UnboxExactly later receive. Wrong names surface as
 * std::invalid_argument, while a wrong operand becomes a managed exception that scripts can catch.
 */
#include "script/api/value_type_binder_of.h"

#include <stdexcept>

#include "base/format.h"
#include "script/api/managed_error.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script {

MonoClass* ApiValueClass(const Domain& domain, std::string_view fullName) {
    auto type = domain.ApiAssembly().FindType(fullName);
    if (!type || !type->IsValueType()) {
        throw std::invalid_argument(base::Format("the script API has no value type {0}", fullName));
    }
    return type->Native();
}

void SetStaticFlag(const Domain& domain, MonoClass* klass, const char* field, bool value) {
    MonoClassField* found = mono_class_get_field_from_name(klass, field);
    if (found == nullptr) {
        throw std::invalid_argument(
            base::Format("{0} has no field {1}", detail::ClassFullName(klass), field));
    }
    // Mono copies the value from the address it is given, and a C# bool is one byte, hence
    // MonoBoolean.
    MonoBoolean raw = value ? 1 : 0;
    detail::DomainScope scope(domain.Native());
    mono_field_static_set_value(mono_class_vtable(domain.Native(), klass), found, &raw);
}

void UnboxExactly(MonoObject* boxed, MonoClass* klass, void* target, size_t size) {
    MonoClass* actual = mono_object_get_class(boxed);
    if (actual != klass) {
        throw ManagedError("System", "InvalidCastException",
                           base::Format("Unable to cast object of type '{0}' to type '{1}'.",
                                        detail::ClassFullName(actual), detail::ClassFullName(klass)));
    }
    // Unboxing yields a pointer into the object itself, so the bytes are copied out; `size` must
    // not exceed the size of `klass`.
    std::memcpy(target, mono_object_unbox(boxed), size);
}

}  // namespace rovane::script
