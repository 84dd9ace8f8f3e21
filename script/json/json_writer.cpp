#include "script/json/json_writer.h"

#include <charconv>
#include <cmath>

namespace rovane::script {

Json& JsonWriter::Place(Json value) {
    if (_levelCounts.size() <= _open.size()) _levelCounts.resize(_open.size() + 1, 0);
    ++_levelCounts[_open.size()];
    if (_open.empty()) {
        if (_root) throw JsonException("the writer already holds a complete value");
        _root = std::move(value);
        return *_root;
    }
    Json& container = *_open.back();
    if (container.is_array()) {
        container.push_back(std::move(value));
        return container.back();
    }
    if (!_pendingName) throw JsonException("a value inside an object needs a property name first");
    Json& slot = container[*_pendingName];
    _pendingName.reset();
    slot = std::move(value);
    return slot;
}

void JsonWriter::WriteObjectStart() {
    if (_open.size() >= MAX_DEPTH) throw JsonException("JSON nested deeper than the writer allows");
    _open.push_back(&Place(Json::object()));
    _levelCounts.resize(_open.size() + 1, 0);
    _levelCounts[_open.size()] = 0;
}

void JsonWriter::WriteArrayStart() {
    if (_open.size() >= MAX_DEPTH) throw JsonException("JSON nested deeper than the writer allows");
    _open.push_back(&Place(Json::array()));
    _levelCounts.resize(_open.size() + 1, 0);
    _levelCounts[_open.size()] = 0;
}

void JsonWriter::End(bool object) {
    if (_open.empty() || _open.back()->is_object() != object) {
        throw JsonException(object ? "object end without a matching start"
                                   : "array end without a matching start");
    }
    if (_pendingName) throw JsonException("property \"" + *_pendingName + "\" has no value");
    _open.pop_back();
}

void JsonWriter::WriteObjectEnd() {
    End(true);
}
void JsonWriter::WriteArrayEnd() {
    End(false);
}

void JsonWriter::WritePropertyName(std::string_view name) {
    if (_open.empty() || !_open.back()->is_object()) throw JsonException("a property name outside an object");
    if (_pendingName) throw JsonException("property \"" + *_pendingName + "\" has no value");
    _pendingName = std::string(name);
}

void JsonWriter::Write(std::string_view text) {
    Place(Json(std::string(text)));
}
void JsonWriter::Write(bool value) {
    Place(Json(value));
}
void JsonWriter::WriteInteger(int64_t value) {
    Place(Json(value));
}
void JsonWriter::WriteUnsigned(uint64_t value) {
    Place(Json(value));
}
void JsonWriter::WriteNull() {
    Place(Json(nullptr));
}

void JsonWriter::Write(double value) {
    if (!std::isfinite(value)) throw JsonException("JSON has no form for NaN or infinity");
    Place(Json(value));
}

void JsonWriter::Write(float value) {
    if (!std::isfinite(value)) throw JsonException("JSON has no form for NaN or infinity");
    // 0.1f as a double is 0.100000001490116...; going through the float's shortest
    // text keeps documents readable and still reads back to the same float.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    double widened = value;
    std::from_chars(text, written.ptr, widened);
    Place(Json(widened));
}

void JsonWriter::WriteValue(Json value) {
    // A subtree counts towards the depth limit as written values do.
    size_t depth = _open.size();
    std::vector<std::pair<const Json*, size_t>> pending{{&value, depth}};
    while (!pending.empty()) {
        auto [node, level] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        if (level >= MAX_DEPTH) throw JsonException("JSON nested deeper than the writer allows");
        for (const auto& child : *node) pending.push_back({&child, level + 1});
    }
    Place(std::move(value));
}

size_t JsonWriter::ValuesAtCurrentLevel() const {
    return _open.size() < _levelCounts.size() ? _levelCounts[_open.size()] : 0;
}

const Json& JsonWriter::Result() const {
    if (!IsComplete())
        throw JsonException(_root ? "the written value is not finished" : "nothing was written");
    return *_root;
}

Json JsonWriter::TakeResult() {
    Result();
    Json result = std::move(*_root);
    _root.reset();
    _levelCounts.clear();
    return result;
}

std::string JsonWriter::ToString(int indent) const {
    try {
        return Result().dump(indent);
    } catch (const nlohmann::json::exception& error) {
        throw JsonException(std::string("cannot write the document: ") + error.what());
    }
}

}  // namespace rovane::script
