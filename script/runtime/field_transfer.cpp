/*
 * Carries the state of objects from one script domain into another, matching fields by name and
 * type name because each domain has its own classes. Carry starts from a pair of existing objects
 * and CarryFields pairs up their fields; CarryField copies plain values, descends into structs and
 * sends references to Rebuild, which creates the counterpart in the target domain and comes back
 * to CarryFields for its contents. The shared _made map records which new object stands for which
 * old one, so shared references stay shared and cycles end. Replacements given through Map have to
 * be entered before the Carry that should use them.
 */
#include "script/runtime/field_transfer.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>

#include <cstring>
#include <map>

#include "script/api/object_wrappers.h"
#include "script/runtime/detail/api_classes.h"
#include "script/runtime/detail/gc_handle.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/domain.h"
#include "script/runtime/runtime.h"

namespace rovane::script {
namespace {

constexpr const char* ENGINE_OBJECT = "Rovane.Engine.Object";
constexpr uint16_t FIELD_STATIC = 0x0010;
constexpr uint16_t FIELD_LITERAL = 0x0040;

// Mono allocates the name and the caller frees it, so it is copied into a string first. A null
// name becomes an empty text.
std::string TypeName(MonoType* type) {
    char* name = mono_type_get_name(type);
    std::string text = name ? name : "";
    mono_free(name);
    return text;
}

std::string ClassTypeName(MonoClass* klass) {
    return TypeName(mono_class_get_type(klass));
}

bool IsPrimitive(int kind) {
    // Relies on the order of the metadata type codes: boolean, char, the sized integers and both
    // floating-point types are contiguous, while the native-sized integers lie apart and are named
    // separately.
    return (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8) || kind == MONO_TYPE_I || kind == MONO_TYPE_U;
}

// Values without references: copied byte for byte.
bool IsPlainValue(MonoClass* klass) {
    // An enum's own type code is that of a value type, not of its underlying integer, so it needs
    // its own test.
    return mono_class_is_enum(klass) || IsPrimitive(mono_type_get_type(mono_class_get_type(klass)));
}

bool IsDelegate(MonoClass* klass) {
    // Looked up once and reused for objects of either domain, since the core library's classes are
    // shared between domains.
    static MonoClass* delegate = mono_class_from_name(mono_get_corlib(), "System", "Delegate");
    return klass == delegate || mono_class_is_subclass_of(klass, delegate, false);
}

// The script domain an object belongs to (null for the root domain).
Domain* DomainOf(MonoObject* object) {
    return Runtime::Get().FindDomain(mono_object_get_domain(object));
}

bool IsScriptClass(Domain* domain, MonoClass* klass) {
    // An object of the root domain has no script domain, so its class does not count as a script
    // class.
    return domain != nullptr && domain->IsScriptType(ScriptType(klass, domain->Native()));
}

}  // namespace

namespace {

// The instance fields of `klass` and its bases, the most derived first; of an
// engine object only those its script classes declare.
std::vector<MonoClassField*> InstanceFields(MonoClass* klass, Domain* domain) {
    MonoClass* engineObject = detail::ApiClass(ENGINE_OBJECT);
    const bool engine = engineObject != nullptr &&
                        (klass == engineObject || mono_class_is_subclass_of(klass, engineObject, false));
    std::vector<MonoClassField*> fields;
    for (; klass != nullptr; klass = mono_class_get_parent(klass)) {
        // Skips the class but goes on to its parents, so the fields of the engine's own classes
        // stay out wherever they appear in the chain.
        if (engine && !IsScriptClass(domain, klass)) continue;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
            if ((mono_field_get_flags(field) & (FIELD_STATIC | FIELD_LITERAL)) == 0) fields.push_back(field);
        }
    }
    return fields;
}

}  // namespace

FieldTransfer::FieldTransfer(Domain& target) : _target(target) {}

// Defined where GcHandle is a complete type, which the unique_ptrs in _pins need for deleting it.
// The handles last as long as the transfer.
FieldTransfer::~FieldTransfer() = default;

// _made is keyed by raw address, which identifies an object only while it stays alive in that
// place, so handles for both objects are stored next to the entry. A null counterpart is a valid
// entry: references to the old object then become null.
void FieldTransfer::Remember(MonoObject* old, MonoObject* made) {
    _pins.push_back(std::make_unique<detail::GcHandle>(old, true));
    if (made != nullptr) _pins.push_back(std::make_unique<detail::GcHandle>(made, true));
    _made[old] = made;
}

void FieldTransfer::Map(MonoObject* old, MonoObject* replacement) {
    Remember(old, replacement);
}

// Expects an object of the target domain as the destination. The pair is not entered in _made, so
// a field that leads back to the source object finds the destination only if Map named the two
// beforehand. The scope makes the target domain current for the constructors run on the way.
FieldTransfer::Outcome FieldTransfer::Carry(MonoObject* from, MonoObject* to) {
    detail::DomainScope scope(_target.Native());
    Outcome outcome;
    CarryFields({reinterpret_cast<char*>(from), false, mono_object_get_class(from), DomainOf(from)},
                {reinterpret_cast<char*>(to), false, mono_object_get_class(to), &_target}, &outcome);
    return outcome;
}

void FieldTransfer::CarryFields(const Place& from, const Place& to, Outcome* outcome) {
    std::map<std::string, MonoClassField*> sources;
    // The fields come most derived first and emplace keeps the first entry, so where a class and
    // its base both declare a name, the derived field is the source.
    for (MonoClassField* field : InstanceFields(from.klass, from.domain))
        sources.emplace(mono_field_get_name(field), field);
    for (MonoClassField* field : InstanceFields(to.klass, to.domain)) {
        const std::string name = mono_field_get_name(field);
        auto source = sources.find(name);
        // A new field, or one of another type: its initial value stays.
        if (source == sources.end()) continue;
        // Names are compared because the same script type is a different MonoType in each domain.
        // A field changed from int to float differs (System.Int32 against System.Single) and is
        // skipped without being reported as dropped.
        if (TypeName(mono_field_get_type(source->second)) != TypeName(mono_field_get_type(field))) continue;
        const bool carried = CarryField(from, source->second, to, field);
        if (outcome != nullptr) (carried ? outcome->carried : outcome->dropped).push_back(name);
    }
}

// Returns false when the value cannot be carried, leaving the target field untouched, so whatever
// its constructor put there remains.
bool FieldTransfer::CarryField(const Place& from, MonoClassField* source, const Place& to,
                               MonoClassField* target) {
    MonoType* type = mono_field_get_type(target);
    if (mono_type_is_byref(type)) return false;
    auto address = [](const Place& place, MonoClassField* field) {
        // Mono counts field offsets from the start of a boxed object, even for structs. Raw struct
        // data has no header, so its size comes off: with a 16-byte header, a struct's first field
        // at offset 16 is at byte 0 of the raw data, but at byte 16 of an object.
        return place.data + mono_field_get_offset(field) - (place.unboxed ? sizeof(MonoObject) : 0);
    };
    char* read = address(from, source);
    char* write = address(to, target);
    MonoClass* klass = mono_class_from_mono_type(type);
    if (IsPlainValue(klass)) {
        std::memcpy(write, read, mono_class_value_size(klass, nullptr));
        return true;
    }
    if (mono_class_is_valuetype(klass)) {
        // A struct (a Nullable too): its fields one by one, in place.
        MonoClass* sourceClass = mono_class_from_mono_type(mono_field_get_type(source));
        // Both sides are raw data inside their holders, hence unboxed. No outcome is passed, so
        // the struct is reported as one field of its holder.
        CarryFields({read, true, sourceClass, from.domain}, {write, true, klass, to.domain}, nullptr);
        return true;
    }
    switch (mono_type_get_type(type)) {
        case MONO_TYPE_STRING:
        case MONO_TYPE_CLASS:
        case MONO_TYPE_OBJECT:
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_ARRAY:
        // Generic value types such as Nullable were handled above, so what arrives here is an
        // instance of a generic class or interface.
        case MONO_TYPE_GENERICINST: {
            MonoObject* made = nullptr;
            if (!Rebuild(*reinterpret_cast<MonoObject**>(read), klass, made)) return false;
            // A reference stored into the managed heap must go through the write barrier, or a
            // generational collector could miss it. A null source arrives here as well and
            // overwrites the initial value.
            mono_gc_wbarrier_generic_store(write, made);
            return true;
        }
        default:
            return false;  // pointers and the like
    }
}

// Finds the class to create in the target domain, or null when there is none to use.
MonoClass* FieldTransfer::TargetClass(Domain* source, MonoClass* old, MonoClass* declared) {
    // Tried first because the declared class already belongs to the target side. It is also the
    // way generic instances get through: a field of type List of Item declares the list over the
    // new Item class.
    if (declared != nullptr && ClassTypeName(old) == ClassTypeName(declared)) return declared;
    if (IsScriptClass(source, old)) {
        // A script class: the target domain's class of the same name.
        auto found = _target.FindType(detail::ClassFullName(old));
        // FindType falls back to the script API, so a class that has left the scripts could match
        // an API class of the same name; the second test refuses that.
        return found && _target.IsScriptType(*found) ? found->Native() : nullptr;
    }
    // A framework class is shared by every domain, unless it is a generic
    // instance (over script classes, perhaps), which only the declared type
    // can name.
    if (mono_type_get_type(mono_class_get_type(old)) == MONO_TYPE_GENERICINST) return nullptr;
    return old;
}

// The result and the object are separate answers: true with a null object means the reference is
// null, while false means that it cannot be carried.
bool FieldTransfer::Rebuild(MonoObject* old, MonoClass* declared, MonoObject*& made) {
    made = nullptr;
    if (old == nullptr) return true;
    // Asked before the class is looked at, so an object given through Map is used as it is,
    // whatever its type.
    if (auto found = _made.find(old); found != _made.end()) {
        made = found->second;
        return true;
    }
    MonoClass* oldClass = mono_object_get_class(old);
    MonoDomain* target = _target.Native();
    if (oldClass == mono_get_string_class()) {
        auto* text = reinterpret_cast<MonoString*>(old);
        // Strings belong to a domain too, so the characters are copied. Passing the length keeps
        // embedded null characters.
        made = reinterpret_cast<MonoObject*>(
            mono_string_new_utf16(target, mono_string_chars(text), mono_string_length(text)));
        Remember(old, made);
        return true;
    }
    if (IsDelegate(oldClass)) return false;
    // Tested before the general path, because an array's contents are elements and not fields.
    if (mono_class_get_rank(oldClass) > 0) return CopyArray(old, declared, made);
    // A script class derived from the engine's object does not stop here: unless Map supplied its
    // replacement, it is rebuilt below like other script objects.
    if (detail::IsApiInstance(old, ENGINE_OBJECT) && !IsScriptClass(DomainOf(old), oldClass)) {
        // An engine object: its wrapper in the target domain (none once destroyed).
        made = ObjectWrappers::Get(target, ObjectWrappers::Resolve(old));
        Remember(old, made);
        return true;
    }
    MonoClass* newClass = TargetClass(DomainOf(old), oldClass, declared);
    if (newClass == nullptr) return false;
    made = mono_object_new(target, newClass);
    // Entered before the contents are filled in. If A refers to B and B back to A, rebuilding B
    // finds the new A here instead of starting over without end.
    Remember(old, made);
    if (mono_class_is_valuetype(newClass)) {
        // A boxed value.
        if (IsPlainValue(newClass)) {
            std::memcpy(mono_object_unbox(made), mono_object_unbox(old),
                        mono_class_value_size(newClass, nullptr));
        } else {
            CarryFields({static_cast<char*>(mono_object_unbox(old)), true, oldClass, DomainOf(old)},
                        {static_cast<char*>(mono_object_unbox(made)), true, newClass, &_target}, nullptr);
        }
        return true;
    }
    // The constructor first: a script class's new fields get their initial
    // values, and a field that cannot be carried keeps what it made.
    if (MonoMethod* constructor = mono_class_get_method_from_name(newClass, ".ctor", 0)) {
        MonoObject* failure = nullptr;
        mono_runtime_invoke(constructor, made, nullptr, &failure);
        // An exception from a script constructor leaves through Carry and ends the transfer at
        // this point.
        detail::ThrowIfManaged(failure);
    }
    Outcome outcome;
    CarryFields({reinterpret_cast<char*>(old), false, oldClass, DomainOf(old)},
                {reinterpret_cast<char*>(made), false, newClass, &_target}, &outcome);
    // A framework object is carried whole or not at all: its fields hang
    // together (a list's count and its items).
    if (!outcome.dropped.empty() && !IsScriptClass(&_target, newClass)) {
        // Forgetting the entry keeps later references from picking up the half-filled object; they
        // try again from the start. With a list, a carried count of 3 beside a refused item array
        // would be such a mismatch. A script object, by contrast, is kept with the fields that
        // could be carried.
        _made.erase(old);
        made = nullptr;
        return false;
    }
    return true;
}

bool FieldTransfer::CopyArray(MonoObject* old, MonoClass* declared, MonoObject*& made) {
    MonoClass* oldClass = mono_object_get_class(old);
    // Takes one-dimensional, zero-based arrays; those with more dimensions are refused.
    if (mono_type_get_type(mono_class_get_type(oldClass)) != MONO_TYPE_SZARRAY) return false;
    MonoClass* oldElement = mono_class_get_element_class(oldClass);
    // The field may be declared as something other than an array, such as object. There is then no
    // declared element class, and the old element class alone decides.
    MonoClass* declaredElement = declared != nullptr && mono_class_get_rank(declared) == 1
                                     ? mono_class_get_element_class(declared)
                                     : nullptr;
    MonoClass* element = TargetClass(DomainOf(old), oldElement, declaredElement);
    if (element == nullptr) return false;
    auto* source = reinterpret_cast<MonoArray*>(old);
    const uintptr_t length = mono_array_length(source);
    MonoArray* copy = mono_array_new(_target.Native(), element, length);
    made = reinterpret_cast<MonoObject*>(copy);
    // Entered before the items, so an object array that contains itself finds its copy.
    Remember(old, made);
    if (mono_class_is_valuetype(element)) {
        const int size = mono_class_array_element_size(element);
        if (IsPlainValue(element)) {
            // An empty array has no element 0 whose address could be taken. Otherwise one block is
            // copied: ten ints of 4 bytes make 40 bytes.
            if (length > 0)
                std::memcpy(mono_array_addr_with_size(copy, size, 0),
                            mono_array_addr_with_size(source, size, 0), static_cast<size_t>(size) * length);
            return true;
        }
        // A struct may have gained or lost fields between the two assemblies, so each side
        // advances by its own element size. With 8 bytes before and 12 now, item 2 is read at byte
        // 16 and written at byte 24.
        const int oldSize = mono_class_array_element_size(oldElement);
        for (uintptr_t i = 0; i < length; ++i) {
            CarryFields({mono_array_addr_with_size(source, oldSize, i), true, oldElement, DomainOf(old)},
                        {mono_array_addr_with_size(copy, size, i), true, element, &_target}, nullptr);
        }
        return true;
    }
    for (uintptr_t i = 0; i < length; ++i) {
        MonoObject* item = mono_array_get(source, MonoObject*, i);
        MonoObject* value = nullptr;
        // The element class serves as the declared class, so items of exactly that type need no
        // lookup, while derived ones are resolved by their own name. Null items stay null.
        if (!Rebuild(item, element, value)) return false;
        mono_array_setref(copy, i, value);
    }
    return true;
}

}  // namespace rovane::script
