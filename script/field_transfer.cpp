#include "script/field_transfer.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>

#include <cstring>
#include <map>

#include "script/detail/api_classes.h"
#include "script/detail/gc_handle.h"
#include "script/detail/mono_support.h"
#include "script/domain.h"
#include "script/object_wrappers.h"
#include "script/runtime.h"

namespace script {
namespace {

constexpr const char* ENGINE_OBJECT = "Rovane.Engine.Object";
constexpr uint16_t FIELD_STATIC = 0x0010;
constexpr uint16_t FIELD_LITERAL = 0x0040;

std::string TypeName(MonoType* type) {
    char* name = mono_type_get_name(type);
    std::string text = name ? name : "";
    mono_free(name);
    return text;
}

std::string ClassTypeName(MonoClass* klass) { return TypeName(mono_class_get_type(klass)); }

bool IsPrimitive(int kind) {
    return (kind >= MONO_TYPE_BOOLEAN && kind <= MONO_TYPE_R8) || kind == MONO_TYPE_I || kind == MONO_TYPE_U;
}

// Values without references: copied byte for byte.
bool IsPlainValue(MonoClass* klass) {
    return mono_class_is_enum(klass) || IsPrimitive(mono_type_get_type(mono_class_get_type(klass)));
}

bool IsDelegate(MonoClass* klass) {
    static MonoClass* delegate = mono_class_from_name(mono_get_corlib(), "System", "Delegate");
    return klass == delegate || mono_class_is_subclass_of(klass, delegate, false);
}

// The script domain an object belongs to (null for the root domain).
Domain* DomainOf(MonoObject* object) { return Runtime::Get().FindDomain(mono_object_get_domain(object)); }

bool IsScriptClass(Domain* domain, MonoClass* klass) {
    return domain != nullptr && domain->IsScriptType(ScriptType(klass, domain->Native()));
}

}  // namespace

struct FieldTransfer::Field {
    MonoClassField* field;
    std::string name;
    std::string typeName;
};

namespace {

// The instance fields of `object`'s class and its bases, the most derived
// first; of an engine object only those its script classes declare.
std::vector<std::pair<MonoClassField*, std::string>> InstanceFields(MonoObject* object) {
    const bool engineObject = detail::IsApiInstance(object, ENGINE_OBJECT);
    Domain* domain = DomainOf(object);
    std::vector<std::pair<MonoClassField*, std::string>> fields;
    for (MonoClass* klass = mono_object_get_class(object); klass != nullptr; klass = mono_class_get_parent(klass)) {
        if (engineObject && !IsScriptClass(domain, klass)) continue;
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
            if ((mono_field_get_flags(field) & (FIELD_STATIC | FIELD_LITERAL)) != 0) continue;
            fields.emplace_back(field, mono_field_get_name(field));
        }
    }
    return fields;
}

}  // namespace

FieldTransfer::FieldTransfer(Domain& target) : _target(target) {}

FieldTransfer::~FieldTransfer() = default;

void FieldTransfer::Remember(MonoObject* old, MonoObject* made) {
    _pins.push_back(std::make_unique<detail::GcHandle>(old, true));
    if (made != nullptr) _pins.push_back(std::make_unique<detail::GcHandle>(made, true));
    _made[old] = made;
}

void FieldTransfer::Map(MonoObject* old, MonoObject* replacement) { Remember(old, replacement); }

FieldTransfer::Outcome FieldTransfer::Carry(MonoObject* from, MonoObject* to) {
    detail::DomainScope scope(_target.Native());
    std::map<std::string, Field> sources;
    for (const auto& [field, name] : InstanceFields(from)) {
        sources.emplace(name, Field{field, name, TypeName(mono_field_get_type(field))});
    }
    Outcome outcome;
    for (const auto& [field, name] : InstanceFields(to)) {
        auto source = sources.find(name);
        if (source == sources.end()) continue;  // a new field: its initial value stays
        Field target{field, name, TypeName(mono_field_get_type(field))};
        if (source->second.typeName != target.typeName) continue;  // another type: the initial value stays
        if (CarryField(from, source->second, to, target)) {
            outcome.carried.push_back(name);
        } else {
            outcome.dropped.push_back(name);
        }
    }
    return outcome;
}

bool FieldTransfer::CarryField(MonoObject* from, const Field& source, MonoObject* to, const Field& target) {
    MonoType* type = mono_field_get_type(target.field);
    if (mono_type_is_byref(type)) return false;
    MonoClass* klass = mono_class_from_mono_type(type);
    const int kind = mono_type_get_type(type);
    if (IsPrimitive(kind) || ((kind == MONO_TYPE_VALUETYPE) && mono_class_is_enum(klass))) {
        alignas(8) unsigned char value[16] = {};
        mono_field_get_value(from, source.field, value);
        mono_field_set_value(to, target.field, value);
        return true;
    }
    if (mono_class_is_valuetype(klass)) {
        // A struct: its fields are carried one by one into a boxed copy.
        MonoObject* boxed = mono_field_get_value_object(mono_object_get_domain(from), source.field, from);
        MonoObject* made = nullptr;
        if (!Rebuild(boxed, klass, made) || made == nullptr) return false;
        mono_field_set_value(to, target.field, mono_object_unbox(made));
        return true;
    }
    switch (kind) {
        case MONO_TYPE_STRING:
        case MONO_TYPE_CLASS:
        case MONO_TYPE_OBJECT:
        case MONO_TYPE_SZARRAY:
        case MONO_TYPE_ARRAY:
        case MONO_TYPE_GENERICINST: {
            MonoObject* old = nullptr;
            mono_field_get_value(from, source.field, &old);
            MonoObject* made = nullptr;
            if (!Rebuild(old, klass, made)) return false;
            mono_field_set_value(to, target.field, made);
            return true;
        }
        default:
            return false;  // pointers and the like
    }
}

MonoClass* FieldTransfer::TargetClass(Domain* source, MonoClass* old, MonoClass* declared) {
    if (declared != nullptr && ClassTypeName(old) == ClassTypeName(declared)) return declared;
    if (IsScriptClass(source, old)) {
        // A script class: the target domain's class of the same name.
        auto found = _target.FindType(detail::ClassFullName(old));
        return found && _target.IsScriptType(*found) ? found->Native() : nullptr;
    }
    // A framework class is shared by every domain, unless it is a generic
    // instance (over script classes, perhaps), which only the declared type
    // can name.
    if (mono_type_get_type(mono_class_get_type(old)) == MONO_TYPE_GENERICINST) return nullptr;
    return old;
}

bool FieldTransfer::Rebuild(MonoObject* old, MonoClass* declared, MonoObject*& made) {
    made = nullptr;
    if (old == nullptr) return true;
    if (auto found = _made.find(old); found != _made.end()) {
        made = found->second;
        return true;
    }
    MonoClass* oldClass = mono_object_get_class(old);
    MonoDomain* target = _target.Native();
    if (oldClass == mono_get_string_class()) {
        auto* text = reinterpret_cast<MonoString*>(old);
        made = reinterpret_cast<MonoObject*>(mono_string_new_utf16(target, mono_string_chars(text), mono_string_length(text)));
        Remember(old, made);
        return true;
    }
    if (IsDelegate(oldClass)) return false;
    if (mono_class_get_rank(oldClass) > 0) return CopyArray(old, declared, made);
    if (detail::IsApiInstance(old, ENGINE_OBJECT) && !IsScriptClass(DomainOf(old), oldClass)) {
        // An engine object: its wrapper in the target domain (none once destroyed).
        made = ObjectWrappers::Get(target, ObjectWrappers::Resolve(old));
        Remember(old, made);
        return true;
    }
    MonoClass* newClass = TargetClass(DomainOf(old), oldClass, declared);
    if (newClass == nullptr) return false;
    made = mono_object_new(target, newClass);
    if (IsPlainValue(newClass)) {
        std::memcpy(mono_object_unbox(made), mono_object_unbox(old), mono_class_value_size(newClass, nullptr));
        return true;
    }
    Remember(old, made);
    // A script class's constructor gives fields it did not have before their
    // initial values; framework classes are copied whole.
    if (_target.IsScriptType(ScriptType(newClass, target)) && !mono_class_is_valuetype(newClass)) {
        if (MonoMethod* constructor = mono_class_get_method_from_name(newClass, ".ctor", 0)) {
            MonoObject* failure = nullptr;
            mono_runtime_invoke(constructor, made, nullptr, &failure);
            detail::ThrowIfManaged(failure);
        }
    }
    Carry(old, made);
    return true;
}

bool FieldTransfer::CopyArray(MonoObject* old, MonoClass* declared, MonoObject*& made) {
    MonoClass* oldClass = mono_object_get_class(old);
    if (mono_type_get_type(mono_class_get_type(oldClass)) != MONO_TYPE_SZARRAY) return false;
    MonoClass* oldElement = mono_class_get_element_class(oldClass);
    MonoClass* declaredElement = declared != nullptr && mono_class_get_rank(declared) == 1
                                     ? mono_class_get_element_class(declared)
                                     : nullptr;
    MonoClass* element = TargetClass(DomainOf(old), oldElement, declaredElement);
    if (element == nullptr) return false;
    auto* source = reinterpret_cast<MonoArray*>(old);
    const uintptr_t length = mono_array_length(source);
    MonoArray* copy = mono_array_new(_target.Native(), element, length);
    made = reinterpret_cast<MonoObject*>(copy);
    Remember(old, made);
    if (mono_class_is_valuetype(element)) {
        const int size = mono_class_array_element_size(element);
        if (IsPlainValue(element)) {
            if (length > 0) std::memcpy(mono_array_addr_with_size(copy, size, 0), mono_array_addr_with_size(source, size, 0),
                                        static_cast<size_t>(size) * length);
            return true;
        }
        const int oldSize = mono_class_array_element_size(oldElement);
        for (uintptr_t i = 0; i < length; ++i) {
            MonoObject* boxed = mono_value_box(mono_object_get_domain(old), oldElement,
                                               mono_array_addr_with_size(source, oldSize, i));
            MonoObject* value = nullptr;
            if (!Rebuild(boxed, element, value) || value == nullptr) return false;
            mono_gc_wbarrier_value_copy(mono_array_addr_with_size(copy, size, i), mono_object_unbox(value), 1, element);
        }
        return true;
    }
    for (uintptr_t i = 0; i < length; ++i) {
        MonoObject* item = mono_array_get(source, MonoObject*, i);
        MonoObject* value = nullptr;
        if (!Rebuild(item, element, value)) return false;
        mono_array_setref(copy, i, value);
    }
    return true;
}

}  // namespace script
