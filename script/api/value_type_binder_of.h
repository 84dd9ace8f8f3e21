// The generic base of the value-type binder for one engine type T (a vector or
// a quaternion): what every such binder needs besides its redirections. The
// interpreter's representation of a value of the bound script type (its
// "slot") holds the fields x, y, z, w in that order, each a 32-bit float, and
// T has the same layout. An operand reaches a handler either as such a slot or
// as a boxed object; only a boxed value of exactly the bound type is accepted
// (System.InvalidCastException otherwise). Made anew for each registration and
// owned by the domain that accepted it, which it refers back to; the handlers
// run on any attached thread and only read it.
#pragma once

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "script/api/value_type_binder.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"

namespace rovane::script {

// The Mono class `fullName` of the script API in `domain`;
// std::invalid_argument when the API has none.
MonoClass* ApiValueClass(const Domain& domain, std::string_view fullName);
// Sets the static bool `field` of `klass` in `domain`; std::invalid_argument
// when the class has no such field.
void SetStaticFlag(const Domain& domain, MonoClass* klass, const char* field, bool value);
// Reads a boxed value of exactly `klass` into `target` (`size` bytes);
// ManagedError (System.InvalidCastException) for any other object.
void UnboxExactly(MonoObject* boxed, MonoClass* klass, void* target, size_t size);

template <typename T>
class ValueTypeBinderOf : public ValueTypeBinder {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0 &&
                      sizeof(T) <= 4 * sizeof(float),
                  "a bound value type is up to four floats");

  public:
    explicit ValueTypeBinderOf(std::string typeName) : _typeName(std::move(typeName)) {}

    const std::string& TypeName() const { return _typeName; }
    // The domain and the Mono class bound by the last Bind (null before).
    Domain* BoundDomain() const { return _domain; }
    MonoClass* BoundClass() const { return _class; }

    // Copies a native value to a slot, and a slot's value back.
    static void CopyValueTypeToStack(const T& value, void* slot) { std::memcpy(slot, &value, sizeof(T)); }
    static T AssignFromStack(const void* slot) {
        T value;
        std::memcpy(&value, slot, sizeof(T));
        return value;
    }

    // An operand: `boxed` when it is set, else the slot's value.
    T ReadOperand(const void* slot, MonoObject* boxed) const {
        if (boxed == nullptr) return AssignFromStack(slot);
        T value;
        UnboxExactly(boxed, _class, &value, sizeof(T));
        return value;
    }

    // A new boxed value of the bound type in the bound domain.
    MonoObject* Box(T value) const { return mono_value_box(_domain->Native(), _class, &value); }

  protected:
    // Finds the bound type in `domain`; the binder's RegisterRedirections
    // calls it first.
    void Bind(Domain& domain) {
        _class = ApiValueClass(domain, _typeName);
        _domain = &domain;
        _allWon = true;
    }

    // Registers `handler` for the bound type's internal call `call`
    // ("Vector3_Add"). False when another handler came first (it stays).
    bool Redirect(std::string_view call, RedirectionHandler handler) {
        bool won = _domain->RegisterMethodRedirection(_typeName + "::" + std::string(call), handler);
        _allWon = _allWon && won;
        return won;
    }

    // Lets the script API take the binder's calls (its static _bound) when
    // every redirection of this binder won and scripts run interpreted. With
    // the JIT the API's C# is always faster than a call to native code, and
    // where a redirection lost, the API keeps its C# too; both give the same
    // values. Returns whether it did.
    bool TakeCalls() {
        bool take = _allWon && Runtime::Get().Mode() == ExecutionMode::Interpreter;
        if (take) SetStaticFlag(*_domain, _class, "_bound", true);
        return take;
    }

  private:
    std::string _typeName;
    Domain* _domain = nullptr;
    MonoClass* _class = nullptr;
    bool _allWon = true;
};

// The binder of type B registered for `typeName` in the calling thread's
// current domain; std::logic_error when there is none (a handler of B is
// called only where B is registered).
template <typename B>
B& CallingBinder(std::string_view typeName) {
    Domain* domain = Domain::Current();
    auto* binder = domain ? dynamic_cast<B*>(domain->FindValueTypeBinder(typeName)) : nullptr;
    if (binder == nullptr)
        throw std::logic_error(std::string(typeName) + " has no binder in the calling domain");
    return *binder;
}

}  // namespace rovane::script
