/*
 * Carries values between the native Value variant and managed objects in both directions. For a
 * call, ArgumentPack checks the argument count and has one Slot per parameter prepare the pointer
 * that the runtime's invoke expects; results come back through FromObject. The prepared pointers
 * lead into the slots or into pinned managed objects, so the pack has to live until the call has
 * returned. Values that do not fit a parameter are refused with std::invalid_argument before
 * anything is invoked.
 */
#include "script/runtime/detail/value_marshal.h"

#include <mono/metadata/class.h>

#include <cstring>
#include <optional>
#include <stdexcept>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"

namespace rovane::script::detail {
namespace {

// Char counts as an integer, so 65 can be passed for 'A'.
bool IsIntegerCode(int code) {
    switch (code) {
        case MONO_TYPE_I1:
        case MONO_TYPE_U1:
        case MONO_TYPE_I2:
        case MONO_TYPE_U2:
        case MONO_TYPE_CHAR:
        case MONO_TYPE_I4:
        case MONO_TYPE_U4:
        case MONO_TYPE_I8:
        case MONO_TYPE_U8:
            return true;
        default:
            return false;
    }
}

// Takes no bool, float or double: true or 1.0 is refused for an integer parameter and not
// converted.
std::optional<int64_t> AsInteger(const Value& value) {
    if (auto* v = std::get_if<int32_t>(&value)) return *v;
    if (auto* v = std::get_if<int64_t>(&value)) return *v;
    return std::nullopt;
}

// Integers are welcome where a real is wanted, but not the other way round. Above 2^53 a double
// cannot hold every integer, so 9007199254740993 becomes 9007199254740992.
std::optional<double> AsReal(const Value& value) {
    if (auto integer = AsInteger(value)) return static_cast<double>(*integer);
    if (auto* v = std::get_if<float>(&value)) return *v;
    if (auto* v = std::get_if<double>(&value)) return *v;
    return std::nullopt;
}

[[noreturn]] void Refuse(MonoType* target) {
    char* name = mono_type_get_name(target);
    // The message is built before the runtime's copy of the name is freed.
    std::string text = base::Format("a value of another type cannot be passed as {0}", name ? name : "?");
    mono_free(name);
    throw std::invalid_argument(text);
}

// Boxing copies the data, so the address of a local or of the variant's content is enough, and the
// const_casts only satisfy the C signature. Null for text, objects and the empty value, which
// ToObject deals with before it calls this.
MonoObject* BoxPrimitive(MonoDomain* domain, const Value& value) {
    if (auto* v = std::get_if<bool>(&value)) {
        MonoBoolean raw = *v;
        return mono_value_box(domain, mono_get_boolean_class(), &raw);
    }
    if (auto* v = std::get_if<int32_t>(&value))
        return mono_value_box(domain, mono_get_int32_class(), const_cast<int32_t*>(v));
    if (auto* v = std::get_if<int64_t>(&value))
        return mono_value_box(domain, mono_get_int64_class(), const_cast<int64_t*>(v));
    if (auto* v = std::get_if<float>(&value))
        return mono_value_box(domain, mono_get_single_class(), const_cast<float*>(v));
    if (auto* v = std::get_if<double>(&value))
        return mono_value_box(domain, mono_get_double_class(), const_cast<double*>(v));
    return nullptr;
}

}  // namespace

// Follows the convention of mono_runtime_invoke: a value type is passed as a pointer to its data,
// a reference type as the object pointer itself.
void* Slot::Prepare(MonoDomain* domain, MonoType* target, const Value& value) {
    int code = mono_type_get_type(target);
    MonoClass* klass = mono_class_from_mono_type(target);
    // An enum parameter is treated as its underlying type and so takes a plain integer. A boxed
    // enum held in a ScriptObject is refused, because AsInteger finds no number in it.
    if (code == MONO_TYPE_VALUETYPE && mono_class_is_enum(klass)) {
        code = mono_type_get_type(mono_class_enum_basetype(klass));
    }
    if (code == MONO_TYPE_BOOLEAN) {
        auto* v = std::get_if<bool>(&value);
        if (v == nullptr) Refuse(target);
        _raw.integer = 0;
        *reinterpret_cast<MonoBoolean*>(&_raw) = *v ? 1 : 0;
        return &_raw;
    }
    if (IsIntegerCode(code)) {
        // Widening keeps the sign in every byte: -1 fills the slot with 0xFF, so a two-byte
        // parameter still reads -1.
        auto integer = AsInteger(value);
        if (!integer) Refuse(target);
        // Little-endian: the low bytes of the 64-bit slot serve every width.
        _raw.integer = *integer;
        return &_raw;
    }
    if (code == MONO_TYPE_R4 || code == MONO_TYPE_R8) {
        auto real = AsReal(value);
        if (!real) Refuse(target);
        if (code == MONO_TYPE_R4) {
            // A float that came through AsReal returns unchanged, since a double holds every float
            // exactly.
            _raw.single = static_cast<float>(*real);
        } else {
            _raw.real = *real;
        }
        return &_raw;
    }
    if (code == MONO_TYPE_VALUETYPE || (code == MONO_TYPE_GENERICINST && mono_class_is_valuetype(klass))) {
        auto* boxed = std::get_if<ScriptObject>(&value);
        // The callee reads the raw fields, so the class must be exactly the parameter's. Null is
        // refused, as a struct has no null form.
        if (boxed == nullptr || !*boxed || mono_object_get_class(boxed->Get()) != klass) Refuse(target);
        _object = boxed->Get();
        // The pointer returned leads into the managed object, which must therefore not move until
        // the call is over.
        _pin = std::make_unique<GcHandle>(_object, true);
        return mono_object_unbox(_object);
    }
    // Reference types: the slot holds the object pointer.
    if (std::holds_alternative<std::monostate>(value)) {
        // Null suits any reference parameter and skips both the type check and the pin.
        _object = nullptr;
    } else {
        _object = ToObject(domain, value);
    }
    // Derived classes and implemented interfaces pass here: a boxed int fits a System.Object
    // parameter but not a string one.
    if (_object != nullptr && mono_object_isinst(_object, klass) == nullptr) Refuse(target);
    if (_object != nullptr) _pin = std::make_unique<GcHandle>(_object, true);
    return _object;
}

ArgumentPack::ArgumentPack(MonoDomain* domain, MonoMethodSignature* signature, const ValueList& arguments) {
    uint32_t count = mono_signature_get_param_count(signature);
    // This check also keeps the index into the arguments in range below.
    if (count != arguments.size()) {
        throw std::invalid_argument(
            base::Format("the method takes {0} arguments, {1} given", count, arguments.size()));
    }
    // Sized once, before the loop: Prepare may return the address of a slot's own storage, and
    // growing the vector later would leave such pointers dangling.
    _slots.resize(count);
    _pointers.resize(count);
    void* iterator = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        MonoType* type = mono_signature_get_params(signature, &iterator);
        if (mono_type_is_byref(type))
            throw std::invalid_argument("ref and out parameters cannot be passed from native code");
        // When a later argument is refused, the slots prepared so far are destroyed with the
        // vector, and their pins with them.
        _pointers[i] = _slots[i].Prepare(domain, type, arguments[i]);
    }
}

MonoObject* ToObject(MonoDomain* domain, const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return nullptr;
    if (auto* text = std::get_if<std::string>(&value))
        return reinterpret_cast<MonoObject*>(NewString(domain, *text));
    if (auto* object = std::get_if<ScriptObject>(&value)) return object->Get();
    // Only bool, the two integers and the two reals are left at this point.
    return BoxPrimitive(domain, value);
}

Value FromObject(MonoObject* object) {
    if (object == nullptr) return std::monostate{};
    MonoClass* klass = mono_object_get_class(object);
    MonoType* type = mono_class_get_type(klass);
    int code = mono_type_get_type(type);
    // Enums come back as numbers: a value of 2 in an int-based enum gives the int32_t 2, which
    // Prepare accepts again for that enum.
    if (code == MONO_TYPE_VALUETYPE && mono_class_is_enum(klass))
        code = mono_type_get_type(mono_class_enum_basetype(klass));
    // Settles reference types first, because only a boxed value may be unboxed below.
    if (!mono_class_is_valuetype(klass)) {
        if (code == MONO_TYPE_STRING) return ToUtf8(reinterpret_cast<MonoString*>(object));
        return ScriptObject::Wrap(object);
    }
    void* data = mono_object_unbox(object);
    switch (code) {
        case MONO_TYPE_BOOLEAN:
            return *static_cast<MonoBoolean*>(data) != 0;
        case MONO_TYPE_I1:
            return static_cast<int32_t>(*static_cast<int8_t*>(data));
        case MONO_TYPE_U1:
            return static_cast<int32_t>(*static_cast<uint8_t*>(data));
        case MONO_TYPE_I2:
            return static_cast<int32_t>(*static_cast<int16_t*>(data));
        case MONO_TYPE_U2:
        case MONO_TYPE_CHAR:
            return static_cast<int32_t>(*static_cast<uint16_t*>(data));
        case MONO_TYPE_I4:
            return *static_cast<int32_t*>(data);
        case MONO_TYPE_U4:
            // Widened because 4294967295 does not fit an int32_t.
            return static_cast<int64_t>(*static_cast<uint32_t*>(data));
        case MONO_TYPE_I8:
            return *static_cast<int64_t*>(data);
        case MONO_TYPE_U8:
            // Keeps the bits: the largest ulong comes back as -1, and Prepare writes the same 64
            // bits when that is passed to a ulong parameter.
            return static_cast<int64_t>(*static_cast<uint64_t*>(data));
        case MONO_TYPE_R4:
            return *static_cast<float*>(data);
        case MONO_TYPE_R8:
            return *static_cast<double*>(data);
        case MONO_TYPE_STRING:
            return ToUtf8(reinterpret_cast<MonoString*>(object));
        default:
            // Other structs stay boxed in a ScriptObject, the form Prepare asks for when one is
            // passed on to a parameter of the same class.
            return ScriptObject::Wrap(object);
    }
}

}  // namespace rovane::script::detail
