#include "script/json/json_mapper.h"

#include <cmath>
#include <mutex>

#include "base/format.h"

namespace rovane::script {

JsonSourceKind SourceKindOf(const Json& json) {
    switch (json.type()) {
        case Json::value_t::string:
            return JsonSourceKind::String;
        case Json::value_t::boolean:
            return JsonSourceKind::Boolean;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return JsonSourceKind::Integer;
        case Json::value_t::number_float:
            return JsonSourceKind::Float;
        case Json::value_t::object:
            return JsonSourceKind::Object;
        case Json::value_t::array:
            return JsonSourceKind::Array;
        default:
            return JsonSourceKind::Null;
    }
}

std::string_view SourceKindName(JsonSourceKind kind) {
    switch (kind) {
        case JsonSourceKind::String:
            return "a string";
        case JsonSourceKind::Boolean:
            return "a boolean";
        case JsonSourceKind::Integer:
            return "an integer";
        case JsonSourceKind::Float:
            return "a number";
        case JsonSourceKind::Null:
            return "null";
        case JsonSourceKind::Object:
            return "an object";
        case JsonSourceKind::Array:
            return "an array";
        case JsonSourceKind::Any:
            return "any value";
    }
    return "any value";
}

namespace detail {

void ThrowKindMismatch(std::string_view expected, const Json& json) {
    throw JsonException(
        base::Format("expected {0}, found {1}", expected, SourceKindName(SourceKindOf(json))));
}

namespace {

[[noreturn]] void ThrowOutOfRange(const Json& json, std::string_view typeKey) {
    throw JsonException(base::Format("{0} is out of range for {1}", json.dump(), typeKey));
}

// A float JSON number that holds a whole value, as an integer of the given range.
std::optional<double> WholeNumber(const Json& json) {
    if (!json.is_number_float()) return std::nullopt;
    double value = json.get<double>();
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    return value;
}

}  // namespace

int64_t ReadSigned(const Json& json, int64_t low, int64_t high, std::string_view typeKey) {
    if (json.is_number_unsigned()) {
        uint64_t value = json.get<uint64_t>();
        if (value > static_cast<uint64_t>(high)) ThrowOutOfRange(json, typeKey);
        return static_cast<int64_t>(value);
    }
    if (json.is_number_integer()) {
        int64_t value = json.get<int64_t>();
        if (value < low || value > high) ThrowOutOfRange(json, typeKey);
        return value;
    }
    if (auto whole = WholeNumber(json)) {
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (*whole < static_cast<double>(low) || *whole >= -static_cast<double>(INT64_MIN) ||
            static_cast<int64_t>(*whole) > high) {
            ThrowOutOfRange(json, typeKey);
        }
        return static_cast<int64_t>(*whole);
    }
    ThrowKindMismatch("an integer", json);
}

uint64_t ReadUnsigned(const Json& json, uint64_t high, std::string_view typeKey) {
    if (json.is_number_unsigned()) {
        uint64_t value = json.get<uint64_t>();
        if (value > high) ThrowOutOfRange(json, typeKey);
        return value;
    }
    if (json.is_number_integer()) ThrowOutOfRange(json, typeKey);  // negative
    if (auto whole = WholeNumber(json)) {
        if (*whole < 0 || *whole >= 18446744073709551616.0 || static_cast<uint64_t>(*whole) > high) {
            ThrowOutOfRange(json, typeKey);
        }
        return static_cast<uint64_t>(*whole);
    }
    ThrowKindMismatch("an integer", json);
}

double ReadDouble(const Json& json) {
    if (!json.is_number()) ThrowKindMismatch("a number", json);
    return json.get<double>();
}

float ReadFloat(const Json& json) {
    double value = ReadDouble(json);
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        ThrowOutOfRange(json, "float");
    return static_cast<float>(value);
}

char ReadChar(const Json& json) {
    const std::string& text = ReadString(json);
    if (text.size() != 1) throw JsonException(base::Format("expected one character, found {0}", json.dump()));
    return text[0];
}

const std::string& ReadString(const Json& json) {
    if (!json.is_string()) ThrowKindMismatch("a string", json);
    return json.get_ref<const std::string&>();
}

bool ReadBool(const Json& json) {
    if (!json.is_boolean()) ThrowKindMismatch("a boolean", json);
    return json.get<bool>();
}

}  // namespace detail

namespace {

// Dynamic access to the built-in scalars, for values that arrive by type key.
struct ScalarAccess {
    std::function<void(const std::any&, JsonWriter&)> write;
    std::function<std::any(const Json&)> read;
};

template <typename T>
std::pair<const std::string, ScalarAccess> Scalar() {
    return {detail::ScalarKey<T>(),
            ScalarAccess{[](const std::any& value, JsonWriter& writer) {
                             const T* typed = std::any_cast<T>(&value);
                             if (!typed) throw JsonException("the value is not a " + detail::ScalarKey<T>());
                             writer.Write(*typed);
                         },
                         [](const Json& json) { return std::any(detail::ReadPlain<T>(json)); }}};
}

const std::map<std::string, ScalarAccess, std::less<>>& Scalars() {
    static const std::map<std::string, ScalarAccess, std::less<>> scalars = {
        Scalar<bool>(),    Scalar<char>(),    Scalar<int8_t>(),      Scalar<int16_t>(),  Scalar<int32_t>(),
        Scalar<int64_t>(), Scalar<uint8_t>(), Scalar<uint16_t>(),    Scalar<uint32_t>(), Scalar<uint64_t>(),
        Scalar<float>(),   Scalar<double>(),  Scalar<std::string>(),
    };
    return scalars;
}

}  // namespace

JsonMapper& JsonMapper::Global() {
    static JsonMapper mapper;
    return mapper;
}

void JsonMapper::RegisterExporter(std::string_view typeKey, JsonExporter exporter) {
    auto shared = std::make_shared<const JsonExporter>(std::move(exporter));
    std::unique_lock lock(_mutex);
    auto& entry = _entries[std::string(typeKey)];
    entry.exporter = std::move(shared);
    _registrations.fetch_add(1, std::memory_order_release);
}

void JsonMapper::RegisterImporter(JsonSourceKind source, std::string_view typeKey, JsonImporter importer) {
    auto shared = std::make_shared<const JsonImporter>(std::move(importer));
    std::unique_lock lock(_mutex);
    auto& entry = _entries[std::string(typeKey)];
    entry.importers[source] = std::move(shared);
    _registrations.fetch_add(1, std::memory_order_release);
}

void JsonMapper::RegisterRecord(JsonRecordDescription record) {
    auto shared = std::make_shared<const JsonRecordDescription>(std::move(record));
    std::unique_lock lock(_mutex);
    _keys[shared->type] = shared->typeKey;
    _entries[shared->typeKey].record = std::move(shared);
    _registrations.fetch_add(1, std::memory_order_release);
}

void JsonMapper::SetTypeProvider(std::shared_ptr<IJsonTypeProvider> provider) {
    std::unique_lock lock(_mutex);
    _provider = std::move(provider);
}

void JsonMapper::RegisterRedirections(IJsonRedirectionSink& sink) {
    sink.RedirectToJson(TO_JSON_METHOD, [this](std::string_view typeKey, const std::any& value) {
        return ToJsonValue(typeKey, value);
    });
    sink.RedirectToObject(TO_OBJECT_METHOD, [this](std::string_view typeKey, std::string_view json) {
        return ToObjectValue(typeKey, json);
    });
}

bool JsonMapper::HasRegistration(std::string_view typeKey) const {
    std::shared_lock lock(_mutex);
    return _entries.find(typeKey) != _entries.end();
}

JsonMapper::ExporterPtr JsonMapper::FindExporter(std::string_view typeKey) const {
    std::shared_lock lock(_mutex);
    auto it = _entries.find(typeKey);
    return it == _entries.end() ? nullptr : it->second.exporter;
}

JsonMapper::ImporterPtr JsonMapper::FindImporter(std::string_view typeKey, JsonSourceKind kind) const {
    std::shared_lock lock(_mutex);
    auto it = _entries.find(typeKey);
    if (it == _entries.end()) return nullptr;
    const auto& importers = it->second.importers;
    if (auto exact = importers.find(kind); exact != importers.end()) return exact->second;
    if (auto any = importers.find(JsonSourceKind::Any); any != importers.end()) return any->second;
    return nullptr;
}

JsonMapper::RecordPtr JsonMapper::FindRecord(std::string_view typeKey) const {
    std::shared_lock lock(_mutex);
    auto it = _entries.find(typeKey);
    return it == _entries.end() ? nullptr : it->second.record;
}

std::shared_ptr<IJsonTypeProvider> JsonMapper::Provider() const {
    std::shared_lock lock(_mutex);
    return _provider;
}

std::optional<std::string> JsonMapper::RegisteredKey(std::type_index type) const {
    std::shared_lock lock(_mutex);
    auto it = _keys.find(type);
    if (it == _keys.end()) return std::nullopt;
    return it->second;
}

void JsonMapper::RunExporter(const JsonExporter& exporter, const std::any& value, JsonWriter& writer,
                             std::string_view typeKey) {
    size_t depth = writer.Depth();
    size_t before = writer.ValuesAtCurrentLevel();
    try {
        exporter(value, writer);
    } catch (const JsonException&) {
        throw;
    } catch (const std::exception& error) {
        throw JsonException("the exporter for " + std::string(typeKey) + " failed: " + error.what());
    }
    if (writer.Depth() != depth) {
        throw JsonException("the exporter for " + std::string(typeKey) + " left an object or array open");
    }
    size_t written = writer.ValuesAtCurrentLevel() - before;
    if (written != 1) {
        throw JsonException(
            base::Format("the exporter for {0} wrote {1} values instead of one", typeKey, written));
    }
}

std::any JsonMapper::RunImporter(const JsonImporter& importer, const Json& json, std::string_view typeKey) {
    try {
        return importer(json);
    } catch (const JsonException&) {
        throw;
    } catch (const std::exception& error) {
        throw JsonException("the importer for " + std::string(typeKey) + " failed: " + error.what());
    }
}

void JsonMapper::ExportRecord(const JsonRecordDescription& record, const void* value, JsonWriter& writer) {
    writer.WriteObjectStart();
    for (const auto& field : record.fields) {
        writer.WritePropertyName(field.name);
        detail::WithPath([&] { return "." + field.name; }, [&] { field.write(value, writer, *this); });
    }
    writer.WriteObjectEnd();
}

void JsonMapper::ImportRecord(const JsonRecordDescription& record, void* value, const Json& json) {
    if (!json.is_object()) detail::ThrowKindMismatch("an object for " + record.typeKey, json);
    // Properties the record does not have are ignored; fields the JSON lacks keep their defaults.
    for (const auto& field : record.fields) {
        auto it = json.find(field.name);
        if (it == json.end()) continue;
        detail::WithPath([&] { return "." + field.name; }, [&] { field.read(value, *it, *this); });
    }
}

void JsonMapper::ExportValue(std::string_view typeKey, const std::any& value, JsonWriter& writer) {
    if (auto exporter = FindExporter(typeKey)) {
        RunExporter(*exporter, value, writer, typeKey);
        return;
    }
    if (auto record = FindRecord(typeKey)) {
        const void* address = record->view(value);
        if (!address) throw JsonException("the value is not a " + std::string(typeKey));
        ExportRecord(*record, address, writer);
        return;
    }
    const auto& scalars = Scalars();
    if (auto scalar = scalars.find(typeKey); scalar != scalars.end()) {
        scalar->second.write(value, writer);
        return;
    }
    if (typeKey == "json") {
        const Json* tree = std::any_cast<Json>(&value);
        if (!tree) throw JsonException("the value is not a json");
        writer.WriteValue(*tree);
        return;
    }
    if (auto provider = Provider()) {
        size_t depth = writer.Depth();
        size_t before = writer.ValuesAtCurrentLevel();
        if (provider->Export(typeKey, value, writer, *this)) {
            if (writer.Depth() != depth || writer.ValuesAtCurrentLevel() != before + 1) {
                throw JsonException("the type provider wrote no single value for " + std::string(typeKey));
            }
            return;
        }
    }
    throw JsonException("no JSON mapping for type " + std::string(typeKey));
}

std::any JsonMapper::ImportValue(std::string_view typeKey, const Json& json) {
    if (auto importer = FindImporter(typeKey, SourceKindOf(json)))
        return RunImporter(*importer, json, typeKey);
    if (auto record = FindRecord(typeKey)) {
        std::any value = record->create();
        ImportRecord(*record, record->access(value), json);
        return value;
    }
    const auto& scalars = Scalars();
    if (auto scalar = scalars.find(typeKey); scalar != scalars.end()) return scalar->second.read(json);
    if (typeKey == "json") return std::any(json);
    if (auto provider = Provider()) {
        if (auto value = provider->Import(typeKey, json, *this)) return std::move(*value);
    }
    throw JsonException("no JSON mapping for type " + std::string(typeKey));
}

std::string JsonMapper::ToJsonValue(std::string_view typeKey, const std::any& value, int indent) {
    JsonWriter writer;
    ExportValue(typeKey, value, writer);
    return writer.ToString(indent);
}

std::any JsonMapper::ToObjectValue(std::string_view typeKey, std::string_view json) {
    return ImportValue(typeKey, Parse(json));
}

Json JsonMapper::Parse(std::string_view text) {
    try {
        return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json&) {
            if (depth > static_cast<int>(JsonWriter::MAX_DEPTH)) {
                throw JsonException("JSON nested deeper than the mapper allows");
            }
            return true;
        });
    } catch (const nlohmann::json::parse_error& error) {
        std::string reason = error.what();
        // nlohmann's text starts with its own error id; the position and reason follow.
        if (auto close = reason.find("] ");
            reason.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
            reason.erase(0, close + 2);
        }
        throw JsonException(base::Format("malformed JSON (byte {0}): {1}", error.byte, reason));
    } catch (const nlohmann::json::exception& error) {
        // A number too large for a double (1e400) is reported as out of range, not as a parse error.
        std::string reason = error.what();
        if (auto close = reason.find("] ");
            reason.rfind("[json.exception", 0) == 0 && close != std::string::npos) {
            reason.erase(0, close + 2);
        }
        throw JsonException("malformed JSON: " + reason);
    }
}

}  // namespace rovane::script
