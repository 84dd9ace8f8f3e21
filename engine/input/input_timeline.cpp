#include "engine/input/input_timeline.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/format.h"
#include "base/utf8.h"
#include "engine/input/input.h"

namespace rovane::engine {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Refuse(const std::string& source, size_t line, const std::string& why) {
    throw InputTimelineError(base::Format("{0}, line {1}: {2}", source, line, why));
}

// " (did you mean LeftArrow?)" for a key name in other letter case or
// without its "Arrow"; empty when no key comes close.
std::string KeySuggestion(std::string_view name) {
    const std::string arrow = std::string(name) + "Arrow";
    for (int32_t value = 1; value < 512; ++value) {
        if (!IsKeyCode(value)) continue;
        const std::string_view candidate = KeyCodeName(static_cast<KeyCode>(value));
        if (base::EqualsIgnoreCase(candidate, name) || base::EqualsIgnoreCase(candidate, arrow))
            return base::Format(" (did you mean {0}?)", candidate);
    }
    return {};
}

bool Has(const Json& object, const char* key) {
    return object.contains(key);
}

bool DownOf(const Json& object, const std::string& source, size_t line, const char* what) {
    if (!Has(object, "down")) Refuse(source, line, base::Format("{0} needs \"down\" (true or false)", what));
    if (!object["down"].is_boolean()) Refuse(source, line, "\"down\" must be true or false");
    return object["down"].get<bool>();
}

InputTimeline::Event ParseLine(std::string_view text, const std::string& source, size_t line) {
    const Json object = Json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded()) Refuse(source, line, "not JSON");
    if (!object.is_object()) Refuse(source, line, "not a JSON object");
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (key != "t" && key != "key" && key != "down" && key != "mouse" && key != "button") {
            Refuse(source, line,
                   base::Format("unknown member \"{0}\" (events have t, key, down, mouse, button)", key));
        }
    }
    InputTimeline::Event event;
    event.line = line;
    if (!Has(object, "t") || !object["t"].is_number())
        Refuse(source, line, "\"t\" (seconds after the start) is missing");
    event.t = object["t"].get<double>();
    if (!std::isfinite(event.t) || event.t < 0)
        Refuse(source, line, "\"t\" must be a number of seconds, 0 or more");
    const bool key = Has(object, "key");
    const bool mouse = Has(object, "mouse");
    if (key == mouse) Refuse(source, line, "an event has either \"key\" or \"mouse\"");
    if (key) {
        if (Has(object, "button")) Refuse(source, line, "a key event has no \"button\"");
        if (!object["key"].is_string())
            Refuse(source, line, "\"key\" must be a key name such as \"LeftArrow\"");
        const std::string name = object["key"].get<std::string>();
        const auto code = ParseKeyCode(name);
        if (!code) Refuse(source, line, base::Format("unknown key \"{0}\"{1}", name, KeySuggestion(name)));
        event.kind = InputTimeline::Event::Kind::Key;
        event.key = *code;
        event.down = DownOf(object, source, line, "a key event");
        return event;
    }
    const Json& point = object["mouse"];
    if (!point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
        Refuse(source, line, "\"mouse\" must be [x, y] in screen pixels");
    }
    event.position = {point[0].get<float>(), point[1].get<float>()};
    if (!std::isfinite(event.position.x) || !std::isfinite(event.position.y)) {
        Refuse(source, line, "\"mouse\" must be [x, y] in screen pixels");
    }
    if (!Has(object, "button")) {
        if (Has(object, "down")) Refuse(source, line, "\"down\" needs a \"button\"");
        event.kind = InputTimeline::Event::Kind::Move;
        return event;
    }
    const Json& button = object["button"];
    if (!button.is_number_integer() || button.get<int64_t>() < 0 ||
        button.get<int64_t>() >= Input::MOUSE_BUTTONS) {
        Refuse(source, line, base::Format("\"button\" must be 0, 1 or 2"));
    }
    event.kind = InputTimeline::Event::Kind::Button;
    event.button = button.get<int>();
    event.down = DownOf(object, source, line, "a button event");
    return event;
}

}  // namespace

InputTimeline InputTimeline::Parse(std::string_view text, const std::string& source) {
    InputTimeline timeline;
    size_t line = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        if (row.find_first_not_of(" \t") == std::string_view::npos) continue;
        timeline._events.push_back(ParseLine(row, source, line));
    }
    std::stable_sort(timeline._events.begin(), timeline._events.end(),
                     [](const Event& a, const Event& b) { return a.t < b.t; });
    return timeline;
}

InputTimeline InputTimeline::ReadFile(const std::string& path) {
    auto text = base::ReadFile(path);
    if (!text) throw InputTimelineError(base::Format("the input file {0} cannot be read", path));
    return Parse(*text, path);
}

size_t InputTimeline::Feed(Input& input, double elapsed) {
    size_t fed = 0;
    for (; _next < _events.size() && _events[_next].t <= elapsed; ++_next, ++fed) {
        const Event& event = _events[_next];
        switch (event.kind) {
            case Event::Kind::Key:
                input.QueueKey(event.key, event.down);
                break;
            case Event::Kind::Move:
                input.QueuePointerMove(event.position);
                break;
            case Event::Kind::Button:
                input.QueuePointerButton(event.button, event.down, event.position);
                break;
        }
    }
    return fed;
}

}  // namespace rovane::engine
