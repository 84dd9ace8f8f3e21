/*
 * Keeps typed values in a map in memory and mirrors the map to one JSON file. The constructor
 * fills the map through Load, the getters and setters then work on the map alone, and Save turns
 * the whole map into a document for the writer. _dirty ties these together: setters and deletions
 * that remove something raise it, a successful Save clears it, and the destructor saves only while
 * it is set. Each value is wrapped in an object whose single member names its kind, so an int 3
 * and a float 3 stay apart across a save and a load.
 */
#include "engine/platform/preferences.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/core/engine.h"

namespace rovane::engine {

namespace {

// The file: {"key": {"string": "text"}, "other": {"int": 3}, "third": {"float": 0.5}}.
// A float that is no finite number is stored as the text of its bits
// ("0x7fc00000"), which JSON numbers cannot hold.
constexpr const char* STRING_KIND = "string";
constexpr const char* INT_KIND = "int";
constexpr const char* FLOAT_KIND = "float";

// The shortest decimal that reads back as `value` when it is read as a double
// and narrowed, else the double of `value` itself (always exact).
nlohmann::json FloatToJson(float value) {
    if (!std::isfinite(value)) {
        char bits[16];
        // The padding to eight digits gives the text a fixed length of ten, which FloatFromJson
        // insists on; with the terminator it fits the buffer.
        std::snprintf(bits, sizeof bits, "0x%08x", static_cast<unsigned>(std::bit_cast<uint32_t>(value)));
        return bits;
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double shortest = 0;
    std::from_chars(text, written.ptr, shortest);
    // For 0.1f the text is "0.1", so the file gets 0.1 and not 0.10000000149011612. Reading as a
    // double and then narrowing rounds twice, which can miss the original, hence the check.
    // Comparing bits also tells -0.0 from 0.0.
    if (std::bit_cast<uint32_t>(static_cast<float>(shortest)) == std::bit_cast<uint32_t>(value))
        return shortest;
    return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const nlohmann::json& value) {
    // Whole numbers are accepted as well: {"float": 3} gives 3.0f.
    if (value.is_number()) return static_cast<float>(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    uint32_t bits = 0;
    if (text.size() != 10 || text.rfind("0x", 0) != 0) return std::nullopt;
    const auto parsed = std::from_chars(text.data() + 2, text.data() + text.size(), bits, 16);
    // The digits must be used up: "0x12g45678" has the right length, but parsing stops at the g
    // and the text is refused.
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
    return std::bit_cast<float>(bits);
}

}  // namespace

Preferences::Preferences(std::string filePath, Writer writer)
    : _filePath(std::move(filePath)), _writer(std::move(writer)) {
    // Calling an empty std::function throws, so the default is put in place here and Save can call
    // _writer without a check.
    if (!_writer)
        _writer = [](const std::string& path, std::string_view bytes) { base::WriteFileAtomic(path, bytes); };
    Load();
}

Preferences::~Preferences() {
    if (_dirty) Save();
}

void Preferences::Load() {
    auto text = base::ReadFile(_filePath);
    if (!text) return;
    try {
        const auto document = nlohmann::json::parse(*text);
        if (!document.is_object()) throw std::runtime_error("the preferences file is not a JSON object");
        for (const auto& [key, entry] : document.items()) {
            // An entry of another shape is skipped alone; the rest of the file still loads.
            if (!entry.is_object() || entry.size() != 1) continue;
            const std::string kind = entry.begin().key();
            const nlohmann::json& value = entry.begin().value();
            if (kind == STRING_KIND && value.is_string()) {
                // Stored directly and not through SetString, so loading leaves _dirty false and an
                // unchanged store is not written back.
                _values[key] = value.get<std::string>();
            } else if (kind == INT_KIND && value.is_number_integer()) {
                _values[key] = value.get<int>();
            } else if (kind == FLOAT_KIND) {
                if (auto number = FloatFromJson(value)) _values[key] = *number;
            }
        }
    } catch (const std::exception& error) {
        // Entries taken before the failure go too, so the store starts empty and not half filled.
        // _dirty stays false, so destruction without a change does not overwrite the damaged file.
        _values.clear();
        base::Debug::LogWarning(base::Format(
            "The preferences file {0} could not be read and was ignored: {1}", _filePath, error.what()));
    }
}

bool Preferences::Save() {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            // The double braces build an object with one member, the shape Load requires.
            document[key] = {{STRING_KIND, *text}};
        } else if (const auto* number = std::get_if<int>(&value)) {
            document[key] = {{INT_KIND, *number}};
        } else {
            document[key] = {{FLOAT_KIND, FloatToJson(std::get<float>(value))}};
        }
    }
    try {
        const std::string folder = base::FolderPart(_filePath);
        if (!folder.empty()) base::CreateDirectories(folder);
        _writer(_filePath, document.dump(1, '\t'));
        // Reached only when the writer did not throw; after a failure the flag stays set and the
        // destructor tries once more.
        _dirty = false;
        return true;
    } catch (const std::exception& error) {
        base::Debug::LogError(
            base::Format("The preferences could not be saved to {0}: {1}", _filePath, error.what()));
        return false;
    }
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end()) return defaultValue;
    // get_if gives null when the variant holds another kind, which leads to the default just as a
    // missing key does.
    const auto* text = std::get_if<std::string>(&found->second);
    return text != nullptr ? *text : defaultValue;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end()) return defaultValue;
    const auto* number = std::get_if<int>(&found->second);
    return number != nullptr ? *number : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end()) return defaultValue;
    const auto* number = std::get_if<float>(&found->second);
    return number != nullptr ? *number : defaultValue;
}

void Preferences::SetString(const std::string& key, std::string value) {
    // Replaces a value of any kind: after SetInt and then SetString on one key, GetInt gives its
    // default.
    _values[key] = std::move(value);
    _dirty = true;
}

void Preferences::SetInt(const std::string& key, int value) {
    _values[key] = value;
    _dirty = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
    _values[key] = value;
    _dirty = true;
}

bool Preferences::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void Preferences::DeleteKey(const std::string& key) {
    // Deleting a missing key changes nothing and so causes no write.
    if (_values.erase(key) != 0) _dirty = true;
}

void Preferences::DeleteAll() {
    // Must be tested before the clear, which would hide whether anything was removed.
    if (!_values.empty()) _dirty = true;
    _values.clear();
}

Preferences& Preferences::Current() {
    Engine* engine = Engine::Current();
    if (engine == nullptr) throw std::logic_error("the preferences need a running engine");
    return engine->preferences();
}

}  // namespace rovane::engine
