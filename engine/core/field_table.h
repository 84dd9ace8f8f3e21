// The registry of stored types: for every component type that scenes,
// prefabs or binding records store, its type name, a factory and a small
// table of stored fields (name, kind, how to read it from and write it to a
// JSON value). Plain records (structs stored inside components, such as
// binding records) register the same way without a factory. Each type is
// registered once per process, before documents that use it are read:
//
//   engine::RegisterComponentType<Updater>("Updater", {
//       engine::Field<Updater>("baseURL", &Updater::baseURL),
//       engine::Field<Updater>("enableVFS", &Updater::enableVFS)});
//
// Field kinds and their JSON form: bool; int (32-bit, enums too) and int64
// as integers; float and double as numbers; string; Vector2 {"x","y"},
// Vector3 {"x","y","z"}, Quaternion {"x","y","z","w"} (normalised when read),
// Color {"r","g","b","a"}; Ref<SceneObject>
// {"ref": id}; Ref<component> {"ref": id, "component": "Type"}; AssetReference
// {"asset": path, "type": type}; registered records as objects of their
// fields; std::vector of any of these as arrays. A null reference is null.
// The registry is process-wide and locked (any thread may register or look
// up); reading and writing fields is main-thread work, like the objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/scene_object.h"

namespace rovane::engine {

enum class FieldKind {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    ObjectReference,
    ComponentReference,
    AssetReference,
    Record,
    List
};

std::string_view FieldKindName(FieldKind kind);

// The object a document id stands for while a document is read; null when
// the id is unknown.
using ObjectResolver = std::function<SceneObject*(int64_t id)>;
// The document id of an object while a document is written; absent for
// objects outside the document (the reference is then written as null).
using ObjectIdLookup = std::function<std::optional<int64_t>(const SceneObject& object)>;

// A stored value that does not fit its field (wrong JSON type, out of range,
// unregistered record type).
class FieldError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    // The kind of the elements when `kind` is List.
    FieldKind elementKind = FieldKind::Int;
    // `owner` points to an object of the registered type. Throws FieldError.
    std::function<void(void* owner, const nlohmann::json& value, const ObjectResolver& resolve)> read;
    // Null for a field that is only read (another name for a value that
    // another field writes); WriteFields leaves it out.
    std::function<nlohmann::json(const void* owner, const ObjectIdLookup& lookup)> write;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    // Components only: makes a new, unattached instance (null for a type
    // without a default constructor).
    std::function<std::shared_ptr<Component>()> factory;
    // Components only: the registered-type object inside a component.
    std::function<void*(Component&)> ownerOf;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const;
    bool IsComponent() const { return static_cast<bool>(ownerOf); }
};

class FieldTable {
  public:
    // Registers a type. Registering the same name again for the same type
    // is ignored (the first table stays); for another type it throws
    // std::logic_error.
    static void Register(TypeInfo info);
    // The registered type of that name or C++ type; null when none. The
    // pointer stays valid for the life of the process.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    static std::vector<std::string> TypeNames();

    // Reads the members of the JSON object `fields` into `owner` (of type
    // `info`). Names the table does not know are ignored; a value that does
    // not fit is reported as a warning line and skipped. Returns how many
    // fields were set. Throws FieldError when `fields` is not an object.
    static size_t ReadFields(void* owner, const TypeInfo& info, const nlohmann::json& fields,
                             const ObjectResolver& resolve);
    static nlohmann::json WriteFields(const void* owner, const TypeInfo& info, const ObjectIdLookup& lookup);
};

// The fields of a component of a registered type; a component of an
// unregistered type has none (ReadFields returns 0, WriteFields {}).
size_t ReadFields(Component& component, const nlohmann::json& fields, const ObjectResolver& resolve);
nlohmann::json WriteFields(const Component& component, const ObjectIdLookup& lookup);

namespace detail {

const TypeInfo& RequireRecordType(std::type_index type);
// The same for T, found once: registrations are never replaced or removed.
template <typename T>
const TypeInfo& RecordTypeOf() {
    static std::atomic<const TypeInfo*> known{nullptr};
    const TypeInfo* info = known.load(std::memory_order_acquire);
    if (info == nullptr) {
        info = &RequireRecordType(typeid(T));
        known.store(info, std::memory_order_release);
    }
    return *info;
}
[[noreturn]] void ThrowFieldError(std::string text);
SceneObject* ResolveReference(const nlohmann::json& value, const ObjectResolver& resolve);
nlohmann::json WriteReference(const SceneObject* target, const Component* component,
                              const ObjectIdLookup& lookup);

template <typename T, typename = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind KIND = FieldKind::Bool;
    static void Read(const nlohmann::json& value, bool& target, const ObjectResolver&) {
        if (!value.is_boolean()) ThrowFieldError("expected true or false");
        target = value.get<bool>();
    }
    static nlohmann::json Write(const bool& value, const ObjectIdLookup&) { return value; }
};

int64_t ReadInteger(const nlohmann::json& value, int64_t low, int64_t high);
double ReadNumber(const nlohmann::json& value);
float ReadFloat(const nlohmann::json& value);

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind KIND = sizeof(T) > 4 ? FieldKind::Int64 : FieldKind::Int;
    static void Read(const nlohmann::json& value, T& target, const ObjectResolver&) {
        using Limits = std::numeric_limits<T>;
        constexpr int64_t low = static_cast<int64_t>(Limits::min());
        constexpr int64_t high = Limits::max() > static_cast<uint64_t>(INT64_MAX)
                                     ? INT64_MAX
                                     : static_cast<int64_t>(Limits::max());
        target = static_cast<T>(ReadInteger(value, low, high));
    }
    static nlohmann::json Write(const T& value, const ObjectIdLookup&) { return value; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    using Underlying = std::underlying_type_t<T>;
    static constexpr FieldKind KIND = FieldCodec<Underlying>::KIND;
    static void Read(const nlohmann::json& value, T& target, const ObjectResolver& resolve) {
        Underlying raw{};
        FieldCodec<Underlying>::Read(value, raw, resolve);
        target = static_cast<T>(raw);
    }
    static nlohmann::json Write(const T& value, const ObjectIdLookup&) {
        return static_cast<Underlying>(value);
    }
};

template <>
struct FieldCodec<float> {
    static constexpr FieldKind KIND = FieldKind::Float;
    static void Read(const nlohmann::json& value, float& target, const ObjectResolver&) {
        target = ReadFloat(value);
    }
    static nlohmann::json Write(const float& value, const ObjectIdLookup&) { return value; }
};

template <>
struct FieldCodec<double> {
    static constexpr FieldKind KIND = FieldKind::Double;
    static void Read(const nlohmann::json& value, double& target, const ObjectResolver&) {
        target = ReadNumber(value);
    }
    static nlohmann::json Write(const double& value, const ObjectIdLookup&) { return value; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind KIND = FieldKind::String;
    static void Read(const nlohmann::json& value, std::string& target, const ObjectResolver&) {
        if (!value.is_string()) ThrowFieldError("expected a string");
        target = value.get<std::string>();
    }
    static nlohmann::json Write(const std::string& value, const ObjectIdLookup&) { return value; }
};

template <>
struct FieldCodec<Vector2> {
    static constexpr FieldKind KIND = FieldKind::Vector2;
    static void Read(const nlohmann::json& value, Vector2& target, const ObjectResolver& resolve);
    static nlohmann::json Write(const Vector2& value, const ObjectIdLookup&);
};

template <>
struct FieldCodec<Vector3> {
    static constexpr FieldKind KIND = FieldKind::Vector3;
    static void Read(const nlohmann::json& value, Vector3& target, const ObjectResolver& resolve);
    static nlohmann::json Write(const Vector3& value, const ObjectIdLookup&);
};

template <>
struct FieldCodec<Quaternion> {
    static constexpr FieldKind KIND = FieldKind::Quaternion;
    static void Read(const nlohmann::json& value, Quaternion& target, const ObjectResolver& resolve);
    static nlohmann::json Write(const Quaternion& value, const ObjectIdLookup&);
};

template <>
struct FieldCodec<Color> {
    static constexpr FieldKind KIND = FieldKind::Color;
    static void Read(const nlohmann::json& value, Color& target, const ObjectResolver& resolve);
    static nlohmann::json Write(const Color& value, const ObjectIdLookup&);
};

template <>
struct FieldCodec<AssetReference> {
    static constexpr FieldKind KIND = FieldKind::AssetReference;
    static void Read(const nlohmann::json& value, AssetReference& target, const ObjectResolver& resolve);
    static nlohmann::json Write(const AssetReference& value, const ObjectIdLookup&);
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr FieldKind KIND = FieldKind::ObjectReference;
    static void Read(const nlohmann::json& value, Ref<SceneObject>& target, const ObjectResolver& resolve) {
        target = ResolveReference(value, resolve);
    }
    static nlohmann::json Write(const Ref<SceneObject>& value, const ObjectIdLookup& lookup) {
        return WriteReference(value.Get(), nullptr, lookup);
    }
};

Component* ResolveComponentReference(const nlohmann::json& value, const ObjectResolver& resolve,
                                     bool (*matches)(const Component&));

template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind KIND = FieldKind::ComponentReference;
    static void Read(const nlohmann::json& value, Ref<T>& target, const ObjectResolver& resolve) {
        Component* found = ResolveComponentReference(
            value, resolve, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
        target = dynamic_cast<T*>(found);
    }
    static nlohmann::json Write(const Ref<T>& value, const ObjectIdLookup& lookup) {
        T* component = value.Get();
        return WriteReference(component ? component->sceneObject() : nullptr, component, lookup);
    }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static constexpr FieldKind KIND = FieldKind::List;
    static constexpr FieldKind ELEMENT_KIND = FieldCodec<T>::KIND;
    static void Read(const nlohmann::json& value, std::vector<T>& target, const ObjectResolver& resolve) {
        if (!value.is_array()) ThrowFieldError("expected an array");
        std::vector<T> items(value.size());
        for (size_t i = 0; i < value.size(); ++i) FieldCodec<T>::Read(value[i], items[i], resolve);
        target = std::move(items);
    }
    static nlohmann::json Write(const std::vector<T>& value, const ObjectIdLookup& lookup) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& item : value) items.push_back(FieldCodec<T>::Write(item, lookup));
        return items;
    }
};

template <typename T>
struct IsSpecialClass : std::false_type {};
template <typename T>
struct IsSpecialClass<std::vector<T>> : std::true_type {};
template <typename T>
struct IsSpecialClass<Ref<T>> : std::true_type {};

// Any other class is a record: a struct registered with RegisterRecordType.
template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_class_v<T> && !IsSpecialClass<T>::value &&
                                      !std::is_same_v<T, std::string> && !std::is_same_v<T, Vector2> &&
                                      !std::is_same_v<T, Vector3> && !std::is_same_v<T, Quaternion> &&
                                      !std::is_same_v<T, Color> && !std::is_same_v<T, AssetReference>>> {
    static constexpr FieldKind KIND = FieldKind::Record;
    static void Read(const nlohmann::json& value, T& target, const ObjectResolver& resolve) {
        const TypeInfo& info = RecordTypeOf<T>();
        if (!value.is_object()) ThrowFieldError("expected an object");
        FieldTable::ReadFields(&target, info, value, resolve);
    }
    static nlohmann::json Write(const T& value, const ObjectIdLookup& lookup) {
        return FieldTable::WriteFields(&value, RecordTypeOf<T>(), lookup);
    }
};

template <typename V>
constexpr FieldKind ElementKindOf() {
    if constexpr (requires { FieldCodec<V>::ELEMENT_KIND; }) {
        return FieldCodec<V>::ELEMENT_KIND;
    } else {
        return FieldCodec<V>::KIND;
    }
}

}  // namespace detail

// A stored field of `Owner` backed by a data member (of Owner or a base).
template <typename Owner, typename Member, typename Base>
FieldInfo Field(std::string name, Member Base::*member) {
    static_assert(std::is_base_of_v<Base, Owner>, "the member must belong to the owner type");
    using Codec = detail::FieldCodec<Member>;
    FieldInfo info;
    info.name = std::move(name);
    info.kind = Codec::KIND;
    info.elementKind = detail::ElementKindOf<Member>();
    info.read = [member](void* owner, const nlohmann::json& value, const ObjectResolver& resolve) {
        Codec::Read(value, static_cast<Owner*>(owner)->*member, resolve);
    };
    info.write = [member](const void* owner, const ObjectIdLookup& lookup) {
        return Codec::Write(static_cast<const Owner*>(owner)->*member, lookup);
    };
    return info;
}

// A stored field of `Owner` behind a getter and a setter.
template <typename Owner, typename Value>
FieldInfo FieldAccessor(std::string name, std::function<Value(const Owner&)> get,
                        std::function<void(Owner&, Value)> set) {
    using Codec = detail::FieldCodec<Value>;
    FieldInfo info;
    info.name = std::move(name);
    info.kind = Codec::KIND;
    info.elementKind = detail::ElementKindOf<Value>();
    info.read = [set](void* owner, const nlohmann::json& value, const ObjectResolver& resolve) {
        Value read{};
        Codec::Read(value, read, resolve);
        set(*static_cast<Owner*>(owner), std::move(read));
    };
    info.write = [get](const void* owner, const ObjectIdLookup& lookup) {
        return Codec::Write(get(*static_cast<const Owner*>(owner)), lookup);
    };
    return info;
}

template <typename T>
void RegisterComponentType(std::string name, std::vector<FieldInfo> fields = {}) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponentType needs a Component type");
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) {
        info.factory = [] { return std::static_pointer_cast<Component>(SceneObject::MakeComponent<T>()); };
    }
    info.ownerOf = [](Component& component) -> void* { return dynamic_cast<T*>(&component); };
    info.fields = std::move(fields);
    FieldTable::Register(std::move(info));
}

template <typename T>
void RegisterRecordType(std::string name, std::vector<FieldInfo> fields) {
    static_assert(std::is_default_constructible_v<T>, "records are default-constructible");
    TypeInfo info;
    info.name = std::move(name);
    info.type = typeid(T);
    info.fields = std::move(fields);
    FieldTable::Register(std::move(info));
}

// Reads and writes one record of a registered record type.
template <typename T>
void ReadRecord(T& record, const nlohmann::json& value, const ObjectResolver& resolve) {
    detail::FieldCodec<T>::Read(value, record, resolve);
}
template <typename T>
nlohmann::json WriteRecord(const T& record, const ObjectIdLookup& lookup) {
    return detail::FieldCodec<T>::Write(record, lookup);
}

}  // namespace rovane::engine
