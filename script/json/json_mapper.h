// Maps values to and from JSON. Plain types are built in: bool, char (a
// one-character string), integers (range-checked), float and double, strings,
// enumerations (their numbers), std::vector (arrays), std::map/unordered_map with
// text or integer keys (objects), std::optional (null when empty) and Json
// itself. Native records are described once with JsonRecord (script/json/json_record.h).
// Anything else is reached through registrations:
//   - an exporter per type key (value -> writer) and an importer per source kind
//     and type key (the JSON value as read -> value); a registered exporter or
//     importer wins over the built-in form, and the last registration for a key wins;
//   - a type provider (IJsonTypeProvider) for type keys nobody registered, such as
//     the classes of the loaded script assembly.
// Type keys: "bool", "char", "int8".."int64", "uint8".."uint64", "float",
// "double", "string", "json", "list<E>", "optional<E>", "map<K,V>", a record's
// registered key, a script type's full name; other native types use their C++ name.
// Failures throw JsonException with the path of the failing value.
//
// Registrations usually happen at start-up on the main thread; mapping may run
// on any thread meanwhile (a shared lock guards the tables, and callbacks run
// outside it). Global() is the process-wide mapper the script runtime set-up
// registers with; tests make their own.
#pragma once

#include <any>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/json/json_exception.h"
#include "script/json/json_redirection_sink.h"
#include "script/json/json_type_provider.h"
#include "script/json/json_writer.h"
#include "script/serialization/native_type_name.h"

namespace rovane::script {

class JsonMapper;

// What a JSON value is, as importers are chosen by it. `Any` matches every kind.
enum class JsonSourceKind { String, Boolean, Integer, Float, Null, Object, Array, Any };

JsonSourceKind SourceKindOf(const Json& json);
std::string_view SourceKindName(JsonSourceKind kind);

using JsonExporter = std::function<void(const std::any& value, JsonWriter& writer)>;
using JsonImporter = std::function<std::any(const Json& json)>;

// One stored field of a native record, with its reading and writing bound to the
// record's C++ type (JsonRecord builds these from member pointers).
struct JsonRecordField {
    std::string name;
    std::function<void(const void* record, JsonWriter& writer, JsonMapper& mapper)> write;
    std::function<void(void* record, const Json& json, JsonMapper& mapper)> read;
};

struct JsonRecordDescription {
    std::string typeKey;
    std::type_index type = typeid(void);
    std::vector<JsonRecordField> fields;
    std::function<std::any()> create;                  // a default record
    std::function<const void*(const std::any&)> view;  // the record inside an any, or null
    std::function<void*(std::any&)> access;            // the same, writable
};

namespace detail {

template <typename T>
struct VectorOf : std::false_type {};
template <typename E, typename A>
struct VectorOf<std::vector<E, A>> : std::true_type {
    using Element = E;
};
template <typename T>
struct OptionalOf : std::false_type {};
template <typename E>
struct OptionalOf<std::optional<E>> : std::true_type {
    using Element = E;
};
template <typename T>
struct MapOf : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct MapOf<std::map<K, V, C, A>> : std::true_type {
    using Key = K;
    using Value = V;
};
template <typename K, typename V, typename H, typename E, typename A>
struct MapOf<std::unordered_map<K, V, H, E, A>> : std::true_type {
    using Key = K;
    using Value = V;
};

template <typename T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>;
template <typename T>
concept JsonScalar = std::same_as<T, bool> || std::same_as<T, char> || JsonInteger<T> ||
    std::floating_point<T> || std::same_as<T, std::string>;
template <typename T>
concept JsonMapKey = std::same_as<T, std::string> || JsonInteger<T>;
template <typename T>
concept JsonBuiltIn = JsonScalar<T> || std::is_enum_v<T> || std::same_as<T, Json> || VectorOf<T>::value ||
    OptionalOf<T>::value ||(MapOf<T>::value&& JsonMapKey<typename MapOf<T>::Key>);

// The key of a built-in scalar type.
template <typename T>
const std::string& ScalarKey() {
    static const std::string key = [] {
        if constexpr (std::same_as<T, bool>)
            return std::string("bool");
        else if constexpr (std::same_as<T, char>)
            return std::string("char");
        else if constexpr (std::same_as<T, std::string>)
            return std::string("string");
        else if constexpr (std::floating_point<T>)
            return std::string(sizeof(T) == 4 ? "float" : "double");
        else
            return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
    }();
    return key;
}

[[noreturn]] void ThrowKindMismatch(std::string_view expected, const Json& json);
int64_t ReadSigned(const Json& json, int64_t low, int64_t high, std::string_view typeKey);
uint64_t ReadUnsigned(const Json& json, uint64_t high, std::string_view typeKey);
double ReadDouble(const Json& json);
float ReadFloat(const Json& json);
char ReadChar(const Json& json);
const std::string& ReadString(const Json& json);
bool ReadBool(const Json& json);

// A plain value as read from JSON, without any registration applied: what a
// registered importer receives as its source value.
template <typename T>
T ReadPlain(const Json& json) {
    if constexpr (std::same_as<T, Json>)
        return json;
    else if constexpr (std::same_as<T, bool>)
        return ReadBool(json);
    else if constexpr (std::same_as<T, char>)
        return ReadChar(json);
    else if constexpr (std::same_as<T, std::string>)
        return ReadString(json);
    else if constexpr (std::same_as<T, float>)
        return ReadFloat(json);
    else if constexpr (std::floating_point<T>)
        return static_cast<T>(ReadDouble(json));
    else if constexpr (std::is_signed_v<T>) {
        return static_cast<T>(
            ReadSigned(json, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), ScalarKey<T>()));
    } else {
        return static_cast<T>(ReadUnsigned(json, std::numeric_limits<T>::max(), ScalarKey<T>()));
    }
}

template <typename T>
constexpr JsonSourceKind SourceKindFor() {
    if constexpr (std::same_as<T, std::string> || std::same_as<T, char>)
        return JsonSourceKind::String;
    else if constexpr (std::same_as<T, bool>)
        return JsonSourceKind::Boolean;
    else if constexpr (std::integral<T>)
        return JsonSourceKind::Integer;
    else if constexpr (std::floating_point<T>)
        return JsonSourceKind::Float;
    else
        return JsonSourceKind::Any;
}

// Runs `body`; a JsonException from it gains the path segment `segment()` makes
// (built only on failure, so that the common path allocates nothing).
template <typename S, typename F>
auto WithPath(S&& segment, F&& body) {
    try {
        return body();
    } catch (const JsonException& error) {
        throw error.Within(segment());
    }
}

}  // namespace detail

class JsonMapper {
  public:
    // The script methods whose calls RegisterRedirections hands to the script runtime.
    static constexpr std::string_view TO_JSON_METHOD = "Rovane.Json.JsonMapper::ToJson";
    static constexpr std::string_view TO_OBJECT_METHOD = "Rovane.Json.JsonMapper::ToObject";

    JsonMapper() = default;
    JsonMapper(const JsonMapper&) = delete;
    JsonMapper& operator=(const JsonMapper&) = delete;

    static JsonMapper& Global();

    // --- registrations -------------------------------------------------------
    template <typename T>
    void RegisterExporter(std::function<void(const T&, JsonWriter&)> exporter) {
        RegisterExporter(TypeKey<T>(),
                         [exporter = std::move(exporter)](const std::any& value, JsonWriter& writer) {
                             exporter(std::any_cast<const T&>(value), writer);
                         });
    }
    // An importer that runs where the JSON holds a value of TSource's kind (a string
    // for std::string, any number for the integer and floating types, a boolean for
    // bool, anything for Json); it receives that value and yields the target.
    template <typename TSource, typename TTarget>
    void RegisterImporter(std::function<TTarget(const TSource&)> importer) {
        RegisterImporter(detail::SourceKindFor<TSource>(), TypeKey<TTarget>(),
                         [importer = std::move(importer)](const Json& json) -> std::any {
                             return std::any(importer(detail::ReadPlain<TSource>(json)));
                         });
    }
    void RegisterExporter(std::string_view typeKey, JsonExporter exporter);
    void RegisterImporter(JsonSourceKind source, std::string_view typeKey, JsonImporter importer);
    void RegisterRecord(JsonRecordDescription record);
    // Asked for type keys that nothing else maps; replaces an earlier provider (null removes it).
    void SetTypeProvider(std::shared_ptr<IJsonTypeProvider> provider);
    // Hands the native side of the script API's JSON calls to the script runtime.
    void RegisterRedirections(IJsonRedirectionSink& sink);
    // True when an exporter, an importer or a record is registered for `typeKey`
    // (a type provider can then take its own shortcut for the others).
    bool HasRegistration(std::string_view typeKey) const;
    // Grows with every registration: an answer of HasRegistration stays
    // true while this number is unchanged.
    uint64_t RegistrationCount() const { return _registrations.load(std::memory_order_acquire); }

    // --- native values -------------------------------------------------------
    template <typename T>
    std::string ToJson(const T& value, int indent = -1) {
        JsonWriter writer;
        Export(value, writer);
        return writer.ToString(indent);
    }
    template <typename T>
    Json ToTree(const T& value) {
        JsonWriter writer;
        Export(value, writer);
        return writer.TakeResult();
    }
    template <typename T>
    T ToObject(std::string_view json) {
        return Import<T>(Parse(json));
    }
    template <typename T>
    T FromTree(const Json& json) {
        return Import<T>(json);
    }

    template <typename T>
    void Export(const T& value, JsonWriter& writer);
    template <typename T>
    T Import(const Json& json);

    // --- values named by type key (script objects, values from the script side) ---
    void ExportValue(std::string_view typeKey, const std::any& value, JsonWriter& writer);
    std::any ImportValue(std::string_view typeKey, const Json& json);
    std::string ToJsonValue(std::string_view typeKey, const std::any& value, int indent = -1);
    std::any ToObjectValue(std::string_view typeKey, std::string_view json);

    template <typename T>
    std::string TypeKey() const;

    // Parses JSON text; malformed text, or nesting deeper than JsonWriter::MAX_DEPTH,
    // throws JsonException saying where.
    static Json Parse(std::string_view text);

  private:
    using ExporterPtr = std::shared_ptr<const JsonExporter>;
    using ImporterPtr = std::shared_ptr<const JsonImporter>;
    using RecordPtr = std::shared_ptr<const JsonRecordDescription>;

    struct Entry {
        ExporterPtr exporter;
        std::map<JsonSourceKind, ImporterPtr> importers;
        RecordPtr record;
    };

    ExporterPtr FindExporter(std::string_view typeKey) const;
    ImporterPtr FindImporter(std::string_view typeKey, JsonSourceKind kind) const;
    RecordPtr FindRecord(std::string_view typeKey) const;
    std::shared_ptr<IJsonTypeProvider> Provider() const;
    std::optional<std::string> RegisteredKey(std::type_index type) const;

    // Runs a registered exporter and checks that it wrote exactly one whole value.
    void RunExporter(const JsonExporter& exporter, const std::any& value, JsonWriter& writer,
                     std::string_view typeKey);
    // Runs a registered importer; its own failures come back as JsonException.
    static std::any RunImporter(const JsonImporter& importer, const Json& json, std::string_view typeKey);
    template <typename T>
    T FromImporter(const JsonImporter& importer, const Json& json, std::string_view typeKey);
    void ExportRecord(const JsonRecordDescription& record, const void* value, JsonWriter& writer);
    void ImportRecord(const JsonRecordDescription& record, void* value, const Json& json);
    template <typename T>
    void ExportBuiltIn(const T& value, JsonWriter& writer);
    template <typename T>
    T ImportBuiltIn(const Json& json);
    template <typename K>
    static std::string MapKeyText(const K& key);
    template <typename K>
    static K MapKeyFrom(const std::string& text);

    mutable std::shared_mutex _mutex;
    std::map<std::string, Entry, std::less<>> _entries;
    std::atomic<uint64_t> _registrations{0};
    std::unordered_map<std::type_index, std::string> _keys;  // native record types -> their keys
    std::shared_ptr<IJsonTypeProvider> _provider;
};

// The process-wide mapper's conversions.
template <typename T>
std::string ToJson(const T& value) {
    return JsonMapper::Global().ToJson(value);
}
template <typename T>
T ToObject(std::string_view json) {
    return JsonMapper::Global().ToObject<T>(json);
}

// --- templates ---------------------------------------------------------------

template <typename T>
std::string JsonMapper::TypeKey() const {
    if constexpr (detail::JsonScalar<T>) {
        return detail::ScalarKey<T>();
    } else if constexpr (std::same_as<T, Json>) {
        return "json";
    } else if constexpr (detail::VectorOf<T>::value) {
        return "list<" + TypeKey<typename detail::VectorOf<T>::Element>() + ">";
    } else if constexpr (detail::OptionalOf<T>::value) {
        return "optional<" + TypeKey<typename detail::OptionalOf<T>::Element>() + ">";
    } else if constexpr (detail::MapOf<T>::value) {
        return "map<" + TypeKey<typename detail::MapOf<T>::Key>() + "," +
               TypeKey<typename detail::MapOf<T>::Value>() + ">";
    } else {
        if (auto key = RegisteredKey(typeid(T))) return *key;
        return NativeTypeName(typeid(T));
    }
}

template <typename T>
void JsonMapper::Export(const T& value, JsonWriter& writer) {
    const std::string key = TypeKey<T>();
    if constexpr (std::is_copy_constructible_v<T>) {
        if (auto exporter = FindExporter(key)) {
            RunExporter(*exporter, std::any(value), writer, key);
            return;
        }
    }
    if constexpr (detail::JsonBuiltIn<T>) {
        ExportBuiltIn(value, writer);
    } else {
        auto record = FindRecord(key);
        if (!record || record->type != std::type_index(typeid(T))) {
            throw JsonException("no JSON mapping for type " + key);
        }
        ExportRecord(*record, &value, writer);
    }
}

template <typename T>
T JsonMapper::Import(const Json& json) {
    const std::string key = TypeKey<T>();
    if constexpr (std::is_copy_constructible_v<T> || std::is_move_constructible_v<T>) {
        if (auto importer = FindImporter(key, SourceKindOf(json)))
            return FromImporter<T>(*importer, json, key);
    }
    if constexpr (detail::JsonBuiltIn<T>) {
        return ImportBuiltIn<T>(json);
    } else if constexpr (std::is_default_constructible_v<T>) {
        auto record = FindRecord(key);
        if (!record || record->type != std::type_index(typeid(T))) {
            throw JsonException("no JSON mapping for type " + key);
        }
        T value{};
        ImportRecord(*record, &value, json);
        return value;
    } else {
        throw JsonException("no JSON mapping for type " + key);
    }
}

template <typename T>
T JsonMapper::FromImporter(const JsonImporter& importer, const Json& json, std::string_view typeKey) {
    std::any result = RunImporter(importer, json, typeKey);
    if (T* value = std::any_cast<T>(&result)) return std::move(*value);
    throw JsonException("the importer for " + std::string(typeKey) + " returned a value of another type");
}

template <typename T>
void JsonMapper::ExportBuiltIn(const T& value, JsonWriter& writer) {
    if constexpr (detail::JsonScalar<T>) {
        if constexpr (std::same_as<T, long double>)
            writer.Write(static_cast<double>(value));
        else
            writer.Write(value);
    } else if constexpr (std::is_enum_v<T>) {
        writer.Write(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::same_as<T, Json>) {
        writer.WriteValue(value);
    } else if constexpr (detail::VectorOf<T>::value) {
        using E = typename detail::VectorOf<T>::Element;
        writer.WriteArrayStart();
        size_t index = 0;
        for (const auto& element : value) {
            detail::WithPath([&] { return "[" + std::to_string(index) + "]"; },
                             [&] { Export<E>(element, writer); });
            ++index;
        }
        writer.WriteArrayEnd();
    } else if constexpr (detail::OptionalOf<T>::value) {
        if (value)
            Export<typename detail::OptionalOf<T>::Element>(*value, writer);
        else
            writer.WriteNull();
    } else {
        using V = typename detail::MapOf<T>::Value;
        writer.WriteObjectStart();
        for (const auto& entry : value) {
            std::string name = MapKeyText(entry.first);
            writer.WritePropertyName(name);
            detail::WithPath([&] { return "." + name; }, [&] { Export<V>(entry.second, writer); });
        }
        writer.WriteObjectEnd();
    }
}

template <typename T>
T JsonMapper::ImportBuiltIn(const Json& json) {
    if constexpr (detail::JsonScalar<T> || std::same_as<T, Json>) {
        return detail::ReadPlain<T>(json);
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(detail::ReadPlain<std::underlying_type_t<T>>(json));
    } else if constexpr (detail::VectorOf<T>::value) {
        using E = typename detail::VectorOf<T>::Element;
        if (!json.is_array()) detail::ThrowKindMismatch("an array", json);
        T result;
        result.reserve(json.size());
        for (size_t i = 0; i < json.size(); ++i) {
            result.push_back(detail::WithPath([&] { return "[" + std::to_string(i) + "]"; },
                                              [&] { return Import<E>(json[i]); }));
        }
        return result;
    } else if constexpr (detail::OptionalOf<T>::value) {
        if (json.is_null()) return T();
        return T(Import<typename detail::OptionalOf<T>::Element>(json));
    } else {
        using K = typename detail::MapOf<T>::Key;
        using V = typename detail::MapOf<T>::Value;
        if (!json.is_object()) detail::ThrowKindMismatch("an object", json);
        T result;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& name = it.key();
            const Json& element = it.value();
            result.insert_or_assign(
                MapKeyFrom<K>(name),
                detail::WithPath([&] { return "." + name; }, [&] { return Import<V>(element); }));
        }
        return result;
    }
}

template <typename K>
std::string JsonMapper::MapKeyText(const K& key) {
    if constexpr (std::same_as<K, std::string>)
        return key;
    else
        return std::to_string(key);
}

template <typename K>
K JsonMapper::MapKeyFrom(const std::string& text) {
    if constexpr (std::same_as<K, std::string>) {
        return text;
    } else {
        // An integer key arrives as property text; read it as the number it spells.
        Json number;
        try {
            number = Json::parse(text);
        } catch (const nlohmann::json::exception&) {
        }
        if (!number.is_number_integer())
            throw JsonException("property name \"" + text + "\" is not an integer key");
        return detail::WithPath([&] { return "." + text; }, [&] { return detail::ReadPlain<K>(number); });
    }
}

}  // namespace rovane::script
