/*
 * Answers questions about a Mono class and reads or writes its members by name. The lists of
 * members and the lookups by name both climb from the class to its bases. The four value methods
 * share one path: enter the domain, find the member, check the instance with InstanceFor, then
 * convert between Value and Mono's form. A member that is missing or an instance that does not fit
 * ends in std::invalid_argument before any value is touched.
 */
#include "script/runtime/script_type.h"

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/object.h>

#include <stdexcept>

#include "base/format.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/detail/value_marshal.h"

namespace rovane::script {
namespace {

std::string TypeName(MonoType* type) {
    MonoClass* klass = mono_class_from_mono_type(type);
    // Arrays and generic instances take the name Mono prints for the whole type, with its element
    // or argument types, such as System.Int32[] for int[].
    if (mono_type_get_type(type) == MONO_TYPE_SZARRAY || mono_type_get_type(type) == MONO_TYPE_ARRAY ||
        mono_type_get_type(type) == MONO_TYPE_GENERICINST) {
        char* name = mono_type_get_name(type);
        std::string text = name ? name : "";
        // Mono allocated the name, so it is copied into text first and then given back with Mono's
        // own free.
        mono_free(name);
        return text;
    }
    return detail::ClassFullName(klass);
}

// Expects the flags already masked down to the access bits. Fields and methods use the same
// numbers for these, so the field constants also serve for the accessors of properties.
Visibility FromAccess(uint32_t access) {
    switch (access) {
        case MONO_FIELD_ATTR_PUBLIC:
            return Visibility::Public;
        case MONO_FIELD_ATTR_FAMILY:
            return Visibility::Protected;
        case MONO_FIELD_ATTR_ASSEMBLY:
            return Visibility::Internal;
        case MONO_FIELD_ATTR_FAM_OR_ASSEM:
            return Visibility::ProtectedInternal;
        default:
            return Visibility::Private;  // private, and protected-and-internal
    }
}

// Gives the object pointer Mono wants for a member: null for a static one, whatever instance was
// passed, and otherwise an object checked against the type.
MonoObject* InstanceFor(const ScriptType& type, const ScriptObject& instance, bool isStatic,
                        std::string_view member) {
    if (isStatic) return nullptr;
    MonoObject* object = instance.Get();
    if (object == nullptr)
        throw std::invalid_argument(base::Format("{0}.{1} needs an instance", type.FullName(), member));
    // Mono reads and writes a field at an offset in the object without checking its class, so an
    // object of an unrelated class would have foreign memory read or overwritten. Instances of
    // derived classes pass.
    if (mono_object_isinst(object, type.Native()) == nullptr) {
        throw std::invalid_argument(base::Format("the instance is not a {0}", type.FullName()));
    }
    return object;
}

// The method that stands for a property when its visibility and staticness are asked for, the
// getter if there is one. So "public int Health { get; private set; }" is listed as Public.
MonoMethod* Accessor(MonoProperty* property) {
    MonoMethod* getter = mono_property_get_get_method(property);
    return getter ? getter : mono_property_get_set_method(property);
}

}  // namespace

std::string ScriptType::FullName() const {
    return detail::ClassFullName(_class);
}
std::string ScriptType::Name() const {
    return mono_class_get_name(_class);
}
std::string ScriptType::Namespace() const {
    return mono_class_get_namespace(_class);
}
bool ScriptType::IsValueType() const {
    return mono_class_is_valuetype(_class) != 0;
}

ScriptObject ScriptType::ReflectionObject() const {
    // A System.Type is itself a managed object, so Mono's reflection pointer can be wrapped like
    // any other.
    return ScriptObject::Wrap(
        reinterpret_cast<MonoObject*>(mono_type_get_object(_domain, mono_class_get_type(_class))));
}

std::optional<ScriptType> ScriptType::BaseType() const {
    MonoClass* parent = mono_class_get_parent(_class);
    // System.Object and interfaces have no parent.
    if (parent == nullptr) return std::nullopt;
    return ScriptType(parent, _domain);
}

bool ScriptType::IsSubclassOf(const ScriptType& base) const {
    // mono_class_is_subclass_of counts a class as a subclass of itself, hence the first test. The
    // final 1 makes it look at implemented interfaces too.
    return _class != base._class && mono_class_is_subclass_of(_class, base._class, 1) != 0;
}

std::vector<MemberInfo> ScriptType::Fields() const {
    std::vector<MemberInfo> fields;
    // mono_class_get_fields yields the fields klass itself declares, so each base is visited in
    // turn. A field hidden by one of the same name appears twice, told apart by declaringType.
    for (MonoClass* klass = _class; klass != nullptr; klass = mono_class_get_parent(klass)) {
        void* iterator = nullptr;
        // The iterator has to start as null for each class; Mono keeps its place in it between
        // calls.
        while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
            uint32_t flags = mono_field_get_flags(field);
            MemberInfo info;
            info.name = mono_field_get_name(field);
            info.typeName = TypeName(mono_field_get_type(field));
            info.declaringType = detail::ClassFullName(klass);
            info.visibility = FromAccess(flags & MONO_FIELD_ATTR_FIELD_ACCESS_MASK);
            info.isStatic = (flags & MONO_FIELD_ATTR_STATIC) != 0;
            if ((flags & MONO_FIELD_ATTR_LITERAL) != 0) continue;  // constants have no storage
            fields.push_back(std::move(info));
        }
    }
    return fields;
}

std::vector<MemberInfo> ScriptType::Properties() const {
    std::vector<MemberInfo> properties;
    for (MonoClass* klass = _class; klass != nullptr; klass = mono_class_get_parent(klass)) {
        void* iterator = nullptr;
        while (MonoProperty* property = mono_class_get_properties(klass, &iterator)) {
            MonoMethod* accessor = Accessor(property);
            // Without an accessor there are no flags or signature to describe the property with.
            if (accessor == nullptr) continue;
            uint32_t implFlags = 0;
            uint32_t flags = mono_method_get_flags(accessor, &implFlags);
            MonoMethodSignature* signature = mono_method_signature(accessor);
            MemberInfo info;
            info.name = mono_property_get_name(property);
            MonoMethod* getter = mono_property_get_get_method(property);
            // A property itself carries no type here, so it comes from an accessor: the getter's
            // return type, or without a getter the setter's first parameter. A write-only Volume
            // with set_Volume(float value) gives System.Single.
            info.typeName =
                getter ? TypeName(mono_signature_get_return_type(mono_method_signature(getter))) : [&] {
                    void* params = nullptr;
                    return TypeName(mono_signature_get_params(signature, &params));
                }();
            info.declaringType = detail::ClassFullName(klass);
            info.visibility = FromAccess(flags & MONO_METHOD_ATTR_ACCESS_MASK);
            info.isStatic = (flags & MONO_METHOD_ATTR_STATIC) != 0;
            properties.push_back(std::move(info));
        }
    }
    return properties;
}

// The nearest declaration wins. A base field hidden by a derived one of the same name is reached
// through the ScriptType of the base. Never returns null: a name found nowhere throws, so callers
// use the result untested.
MonoClassField* ScriptType::FindField(std::string_view name) const {
    std::string key(name);
    for (MonoClass* klass = _class; klass != nullptr; klass = mono_class_get_parent(klass)) {
        if (MonoClassField* field = mono_class_get_field_from_name(klass, key.c_str())) return field;
    }
    throw std::invalid_argument(base::Format("{0} has no field {1}", FullName(), name));
}

// Searches and throws as FindField does. The property found may still lack a getter or a setter,
// which GetProperty and SetProperty test for themselves.
MonoProperty* ScriptType::FindProperty(std::string_view name) const {
    std::string key(name);
    for (MonoClass* klass = _class; klass != nullptr; klass = mono_class_get_parent(klass)) {
        if (MonoProperty* property = mono_class_get_property_from_name(klass, key.c_str())) return property;
    }
    throw std::invalid_argument(base::Format("{0} has no property {1}", FullName(), name));
}

Value ScriptType::GetField(const ScriptObject& instance, std::string_view name) const {
    detail::DomainScope scope(_domain);
    MonoClassField* field = FindField(name);
    bool isStatic = (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0;
    MonoObject* object = InstanceFor(*this, instance, isStatic, name);
    // Mono boxes a primitive or struct value here, so fields of value and reference types go
    // through the same conversion. For a static field object is null.
    return detail::FromObject(mono_field_get_value_object(_domain, field, object));
}

void ScriptType::SetField(const ScriptObject& instance, std::string_view name, const Value& value) const {
    detail::DomainScope scope(_domain);
    MonoClassField* field = FindField(name);
    bool isStatic = (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0;
    MonoObject* object = InstanceFor(*this, instance, isStatic, name);
    // A named local rather than a temporary, so that whatever raw points to inside it lives until
    // the value is stored.
    detail::Slot slot;
    void* raw = slot.Prepare(_domain, mono_field_get_type(field), value);
    if (isStatic) {
        // Static storage belongs to a class in one domain, and to the class that declares the
        // field, which may be a base of this type. The vtable is therefore taken from the field's
        // parent and not from _class.
        mono_field_static_set_value(mono_class_vtable(_domain, mono_field_get_parent(field)), field, raw);
    } else {
        mono_field_set_value(object, field, raw);
    }
}

Value ScriptType::GetProperty(const ScriptObject& instance, std::string_view name) const {
    detail::DomainScope scope(_domain);
    MonoProperty* property = FindProperty(name);
    MonoMethod* getter = mono_property_get_get_method(property);
    if (getter == nullptr)
        throw std::invalid_argument(base::Format("{0}.{1} cannot be read", FullName(), name));
    bool isStatic = (mono_method_get_flags(getter, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    MonoObject* object = InstanceFor(*this, instance, isStatic, name);
    MonoObject* failure = nullptr;
    MonoObject* result = mono_runtime_invoke(getter, detail::InvokeTarget(getter, object), nullptr, &failure);
    // Comes before the result is converted: after an exception there is no return value to read.
    detail::ThrowIfManaged(failure);
    return detail::FromObject(result);
}

void ScriptType::SetProperty(const ScriptObject& instance, std::string_view name, const Value& value) const {
    detail::DomainScope scope(_domain);
    MonoProperty* property = FindProperty(name);
    MonoMethod* setter = mono_property_get_set_method(property);
    if (setter == nullptr)
        throw std::invalid_argument(base::Format("{0}.{1} cannot be written", FullName(), name));
    bool isStatic = (mono_method_get_flags(setter, nullptr) & MONO_METHOD_ATTR_STATIC) != 0;
    MonoObject* object = InstanceFor(*this, instance, isStatic, name);
    // The value is converted to the type of the setter's parameter, so one that does not fit is
    // refused before any script code runs.
    detail::ArgumentPack arguments(_domain, mono_method_signature(setter), {value});
    MonoObject* failure = nullptr;
    mono_runtime_invoke(setter, detail::InvokeTarget(setter, object), arguments.Pointers(), &failure);
    detail::ThrowIfManaged(failure);
}

}  // namespace rovane::script
