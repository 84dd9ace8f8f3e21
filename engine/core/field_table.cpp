#include "engine/core/field_table.h"

#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "base/format.h"
#include "base/log.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::deque<TypeInfo> types;  // stable addresses
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const TypeInfo*> byType;  // asked once per stored record
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The member `name` of a JSON object, or null. Stored fields come in small
// objects, where a walk that compares lengths first beats the tree's
// comparisons of whole keys.
const nlohmann::json* FindMember(const nlohmann::json& object, const std::string& name) {
    constexpr size_t SMALL_OBJECT = 16;
    const auto& members = object.get_ref<const nlohmann::json::object_t&>();
    if (members.size() > SMALL_OBJECT) {
        auto found = members.find(name);
        return found != members.end() ? &found->second : nullptr;
    }
    for (const auto& [key, value] : members) {
        if (key.size() == name.size() && key == name) return &value;
    }
    return nullptr;
}

}  // namespace

std::string_view FieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Int64:
            return "int64";
        case FieldKind::Float:
            return "float";
        case FieldKind::Double:
            return "double";
        case FieldKind::String:
            return "string";
        case FieldKind::Vector2:
            return "Vector2";
        case FieldKind::Vector3:
            return "Vector3";
        case FieldKind::Quaternion:
            return "Quaternion";
        case FieldKind::Color:
            return "Color";
        case FieldKind::ObjectReference:
            return "object reference";
        case FieldKind::ComponentReference:
            return "component reference";
        case FieldKind::AssetReference:
            return "asset reference";
        case FieldKind::Record:
            return "record";
        case FieldKind::List:
            return "list";
    }
    return "unknown";
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const auto& field : fields) {
        if (field.name == fieldName) return &field;
    }
    return nullptr;
}

void FieldTable::Register(TypeInfo info) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto byName = registry.byName.find(info.name);
    if (byName != registry.byName.end()) {
        if (byName->second->type == info.type) return;
        throw std::logic_error(
            base::Format("the stored type name {0} is registered for another type", info.name));
    }
    if (registry.byType.count(info.type) != 0) {
        throw std::logic_error(base::Format("the type of {0} is registered under another name", info.name));
    }
    registry.types.push_back(std::move(info));
    const TypeInfo* stored = &registry.types.back();
    registry.byName.emplace(stored->name, stored);
    registry.byType.emplace(stored->type, stored);
}

const TypeInfo* FieldTable::Find(std::string_view name) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.byName.find(name);
    return found != registry.byName.end() ? found->second : nullptr;
}

const TypeInfo* FieldTable::Find(std::type_index type) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.byType.find(type);
    return found != registry.byType.end() ? found->second : nullptr;
}

std::vector<std::string> FieldTable::TypeNames() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<std::string> names;
    for (const auto& [name, info] : registry.byName) names.push_back(name);
    return names;
}

size_t FieldTable::ReadFields(void* owner, const TypeInfo& info, const nlohmann::json& fields,
                              const ObjectResolver& resolve) {
    if (fields.is_null()) return 0;
    if (!fields.is_object())
        detail::ThrowFieldError(base::Format("the fields of {0} are not an object", info.name));
    size_t read = 0;
    // The fields may be a UI component's.
    UiModel::MarkChanged();
    for (const auto& field : info.fields) {
        const nlohmann::json* value = FindMember(fields, field.name);
        if (value == nullptr) continue;
        try {
            field.read(owner, *value, resolve);
            ++read;
        } catch (const FieldError& error) {
            base::Debug::LogWarning(base::Format("The stored field {0}.{1} ({2}) was skipped: {3}", info.name,
                                                 field.name, FieldKindName(field.kind), error.what()));
        }
    }
    return read;
}

nlohmann::json FieldTable::WriteFields(const void* owner, const TypeInfo& info,
                                       const ObjectIdLookup& lookup) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& field : info.fields) {
        if (field.write) fields[field.name] = field.write(owner, lookup);
    }
    return fields;
}

size_t ReadFields(Component& component, const nlohmann::json& fields, const ObjectResolver& resolve) {
    const TypeInfo* info = FieldTable::Find(std::type_index(typeid(component)));
    if (info == nullptr || !info->ownerOf) return 0;
    return FieldTable::ReadFields(info->ownerOf(component), *info, fields, resolve);
}

nlohmann::json WriteFields(const Component& component, const ObjectIdLookup& lookup) {
    const TypeInfo* info = FieldTable::Find(std::type_index(typeid(component)));
    if (info == nullptr || !info->ownerOf) return nlohmann::json::object();
    return FieldTable::WriteFields(info->ownerOf(const_cast<Component&>(component)), *info, lookup);
}

namespace detail {

const TypeInfo& RequireRecordType(std::type_index type) {
    const TypeInfo* info = FieldTable::Find(type);
    if (info == nullptr) ThrowFieldError(base::Format("the record type {0} is not registered", type.name()));
    return *info;
}

void ThrowFieldError(std::string text) {
    throw FieldError(text);
}

int64_t ReadInteger(const nlohmann::json& value, int64_t low, int64_t high) {
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(high))
            ThrowFieldError(base::Format("{0} is out of range", number));
        return static_cast<int64_t>(number);
    }
    if (!value.is_number_integer()) ThrowFieldError("expected an integer");
    const int64_t number = value.get<int64_t>();
    if (number < low || number > high) ThrowFieldError(base::Format("{0} is out of range", number));
    return number;
}

double ReadNumber(const nlohmann::json& value) {
    if (!value.is_number()) ThrowFieldError("expected a number");
    return value.get<double>();
}

float ReadFloat(const nlohmann::json& value) {
    const double number = ReadNumber(value);
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
        ThrowFieldError(base::Format("{0} is out of the range of a float", number));
    }
    return static_cast<float>(number);
}

namespace {

// Reads the listed members of a JSON object into floats; absent members
// keep their value.
void ReadMembers(const nlohmann::json& value, std::initializer_list<std::pair<const char*, float*>> members,
                 const char* what) {
    if (!value.is_object()) ThrowFieldError(base::Format("expected a {0} object", what));
    for (const auto& [name, target] : members) {
        auto member = value.find(name);
        if (member != value.end()) *target = ReadFloat(*member);
    }
}

}  // namespace

void FieldCodec<Vector2>::Read(const nlohmann::json& value, Vector2& target, const ObjectResolver&) {
    Vector2 read = target;
    ReadMembers(value, {{"x", &read.x}, {"y", &read.y}}, "Vector2");
    target = read;
}

nlohmann::json FieldCodec<Vector2>::Write(const Vector2& value, const ObjectIdLookup&) {
    return {{"x", value.x}, {"y", value.y}};
}

void FieldCodec<Vector3>::Read(const nlohmann::json& value, Vector3& target, const ObjectResolver&) {
    Vector3 read = target;
    ReadMembers(value, {{"x", &read.x}, {"y", &read.y}, {"z", &read.z}}, "Vector3");
    target = read;
}

nlohmann::json FieldCodec<Vector3>::Write(const Vector3& value, const ObjectIdLookup&) {
    return {{"x", value.x}, {"y", value.y}, {"z", value.z}};
}

void FieldCodec<Quaternion>::Read(const nlohmann::json& value, Quaternion& target, const ObjectResolver&) {
    Quaternion read = target;
    ReadMembers(value, {{"x", &read.x}, {"y", &read.y}, {"z", &read.z}, {"w", &read.w}}, "Quaternion");
    const float length = std::sqrt(Quaternion::Dot(read, read));
    if (!std::isfinite(length) || length < 1e-6f)
        ThrowFieldError("a rotation needs a non-zero, finite quaternion");
    target = {read.x / length, read.y / length, read.z / length, read.w / length};
}

nlohmann::json FieldCodec<Quaternion>::Write(const Quaternion& value, const ObjectIdLookup&) {
    return {{"x", value.x}, {"y", value.y}, {"z", value.z}, {"w", value.w}};
}

void FieldCodec<Color>::Read(const nlohmann::json& value, Color& target, const ObjectResolver&) {
    Color read = target;
    ReadMembers(value, {{"r", &read.r}, {"g", &read.g}, {"b", &read.b}, {"a", &read.a}}, "Color");
    target = read;
}

nlohmann::json FieldCodec<Color>::Write(const Color& value, const ObjectIdLookup&) {
    return {{"r", value.r}, {"g", value.g}, {"b", value.b}, {"a", value.a}};
}

void FieldCodec<AssetReference>::Read(const nlohmann::json& value, AssetReference& target,
                                      const ObjectResolver&) {
    if (value.is_null()) {
        target = {};
        return;
    }
    if (!value.is_object()) ThrowFieldError("expected an asset reference object");
    auto path = value.find("asset");
    if (path == value.end() || !path->is_string())
        ThrowFieldError("an asset reference needs an \"asset\" text");
    AssetReference read{path->get<std::string>(), ""};
    auto type = value.find("type");
    if (type != value.end()) {
        if (!type->is_string()) ThrowFieldError("the \"type\" of an asset reference is a text");
        read.type = type->get<std::string>();
    }
    target = std::move(read);
}

nlohmann::json FieldCodec<AssetReference>::Write(const AssetReference& value, const ObjectIdLookup&) {
    if (value.empty()) return nullptr;
    nlohmann::json written = {{"asset", value.path}};
    if (!value.type.empty()) written["type"] = value.type;
    return written;
}

SceneObject* ResolveReference(const nlohmann::json& value, const ObjectResolver& resolve) {
    if (value.is_null()) return nullptr;
    if (!value.is_object()) ThrowFieldError("expected a reference object or null");
    auto id = value.find("ref");
    if (id == value.end() || !id->is_number_integer())
        ThrowFieldError("a reference needs an integer \"ref\"");
    if (!resolve) return nullptr;
    return resolve(id->get<int64_t>());
}

Component* ResolveComponentReference(const nlohmann::json& value, const ObjectResolver& resolve,
                                     bool (*matches)(const Component&)) {
    SceneObject* object = ResolveReference(value, resolve);
    if (object == nullptr) return nullptr;
    auto typeName = value.find("component");
    if (typeName != value.end()) {
        if (!typeName->is_string()) ThrowFieldError("the \"component\" of a reference is a text");
        Component* named = object->GetComponent(typeName->get<std::string>());
        return named != nullptr && matches(*named) ? named : nullptr;
    }
    for (Component* component : object->Components()) {
        if (matches(*component)) return component;
    }
    return nullptr;
}

nlohmann::json WriteReference(const SceneObject* target, const Component* component,
                              const ObjectIdLookup& lookup) {
    if (target == nullptr || !lookup) return nullptr;
    const auto id = lookup(*target);
    if (!id) return nullptr;
    nlohmann::json written = {{"ref", *id}};
    if (component != nullptr) {
        const std::string typeName = component->TypeName();
        if (!typeName.empty()) written["component"] = typeName;
    }
    return written;
}

}  // namespace detail

}  // namespace rovane::engine
