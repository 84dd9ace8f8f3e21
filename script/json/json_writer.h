// Builds one JSON value step by step, the way exporters write: start and end
// objects and arrays, name properties, write plain values. Objects keep their
// properties in the order written. Misuse (a value without a property name
// inside an object, an end without a start, a second top-level value, nesting
// deeper than MAX_DEPTH, a number that JSON cannot hold) throws JsonException.
// One writer per document; not shared between threads.
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "script/json/json_exception.h"

namespace rovane::script {

// The document model of the mapper: objects keep their property order.
using Json = nlohmann::ordered_json;

class JsonWriter {
  public:
    static constexpr size_t MAX_DEPTH = 512;

    JsonWriter() = default;
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void WriteObjectStart();
    void WriteObjectEnd();
    void WriteArrayStart();
    void WriteArrayEnd();
    void WritePropertyName(std::string_view name);

    void Write(std::string_view text);
    void Write(const std::string& text) { Write(std::string_view(text)); }
    void Write(const char* text) { Write(std::string_view(text ? text : "")); }
    void Write(char character) { Write(std::string_view(&character, 1)); }
    void Write(bool value);
    void Write(float value);  // as its shortest text that reads back to the same float
    void Write(double value);
    template <typename T>
    requires(std::signed_integral<T> && !std::same_as<T, char>) void Write(T value) {
        WriteInteger(static_cast<int64_t>(value));
    }
    template <typename T>
    requires(std::unsigned_integral<T> && !std::same_as<T, bool> &&
             !std::same_as<T, char>) void Write(T value) {
        WriteUnsigned(static_cast<uint64_t>(value));
    }
    void WriteNull();
    // A whole value at once (a subtree another exporter built).
    void WriteValue(Json value);

    // True when exactly one top-level value has been written and nothing is left open.
    bool IsComplete() const { return _root.has_value() && _open.empty(); }
    // Containers started and not yet ended.
    size_t Depth() const { return _open.size(); }
    // Values placed at the current level since its container started (lets a
    // caller check that an exporter wrote exactly one value).
    size_t ValuesAtCurrentLevel() const;

    // The document; throws JsonException unless IsComplete().
    const Json& Result() const;
    Json TakeResult();
    // Compact text, or indented by `indent` spaces per level when it is positive.
    std::string ToString(int indent = -1) const;

  private:
    void WriteInteger(int64_t value);
    void WriteUnsigned(uint64_t value);
    // Places `value` where the next value belongs and returns where it went.
    Json& Place(Json value);
    void End(bool object);

    std::optional<Json> _root;
    std::vector<Json*> _open;
    std::optional<std::string> _pendingName;
    std::vector<size_t> _levelCounts;  // values placed per open level, the top level first
};

}  // namespace rovane::script
