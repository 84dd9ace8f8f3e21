#include "services/localization/localization.h"

#include <cstdlib>
#include <stdexcept>

#include "assets/assets.h"
#include "assets/assets_behaviour.h"
#include "base/format.h"
#include "engine/assets/text_asset.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "services/localization/localized_text.h"

namespace rovane::services {

std::optional<std::vector<engine::Ref<LocalizedText>>> Localization::_texts;
std::optional<Localization::Table> Localization::_phrases;
std::string Localization::_language;
const Localization::KeyMap* Localization::_current = nullptr;

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view PrimaryPart(std::string_view code) {
    return code.substr(0, code.find('-'));
}

std::string InvalidKey(std::string_view key) {
    return "[invalid key: " + std::string(key) + "]";
}

struct Line {
    size_t number;  // 1-based, in the file
    std::string_view text;
};

// Lines end at a line feed, a carriage return, or both; empty lines are dropped.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t number = 1;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
        if (i > start) lines.push_back({number, text.substr(start, i - start)});
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
        ++number;
    }
    return lines;
}

}  // namespace

std::string Localization::_getExactValue(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    std::string value;
    value.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        value += cell[i];
        if (cell[i] == '"' && i + 1 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return value;
}

std::vector<std::string> Localization::SplitCells(std::string_view line) {
    // A comma separates when an even number of double quotes follows it up to
    // the end of the line, i.e. when it stands outside every quoted stretch.
    size_t quotesAfter = 0;
    for (char c : line) quotesAfter += c == '"' ? 1 : 0;
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            cells.push_back(_getExactValue(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    cells.push_back(_getExactValue(line.substr(start)));
    return cells;
}

std::string Localization::CultureOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::string(DEFAULT_CULTURE);
    std::string culture(locale);
    for (char& c : culture) {
        if (c == '_') c = '-';
    }
    return culture;
}

std::string Localization::DeviceCulture() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return CultureOfLocale(value);
    }
    return std::string(DEFAULT_CULTURE);
}

const Localization::KeyMap* Localization::FindLanguage(std::string_view code) {
    if (!_phrases) return nullptr;
    for (const auto& [language, keys] : *_phrases) {
        if (language == code) return keys.get();
    }
    return nullptr;
}

void Localization::ChangeLanguage(std::string_view lang) {
    StoreLanguage(lang);
    if (!_phrases || !_texts) return;
    RefreshTexts();
}

void Localization::StoreLanguage(std::string_view lang) {
    _language = Lower(lang);
    _current = FindLanguage(_language);
    if (engine::Engine* current = engine::Engine::Current()) {
        current->preferences().SetString(std::string(LANGUAGE_KEY), _language);
    }
}

void Localization::RefreshTexts() {
    // Texts whose scene object is gone are dropped on the way; SetText of a
    // live one only schedules its refresh, so the registry cannot change here.
    auto& texts = *_texts;
    size_t kept = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        LocalizedText* text = texts[i].Get();
        if (text == nullptr) continue;
        texts[kept++] = texts[i];
        text->SetText();
    }
    texts.resize(kept);
}

void Localization::AddText(LocalizedText* text) {
    if (!_texts) _texts.emplace();
    if (text != nullptr) _texts->push_back(engine::Ref<LocalizedText>(text));
}

size_t Localization::TextCount() {
    if (!_texts) return 0;
    size_t alive = 0;
    for (const auto& text : *_texts) alive += text ? 1 : 0;
    return alive;
}

std::vector<std::string> Localization::Languages() {
    std::vector<std::string> codes;
    if (_phrases) {
        for (const auto& entry : *_phrases) codes.push_back(entry.first);
    }
    return codes;
}

void Localization::Reset() {
    _texts.reset();
    _phrases.reset();
    _language.clear();
    _current = nullptr;
}

void Localization::Init() {
    if (engine::FindObjectOfType<assets::AssetsBehaviour>() == nullptr) return;
    _phrases.emplace();
    std::string stored = DeviceCulture();
    if (engine::Engine* current = engine::Engine::Current()) {
        stored = current->preferences().GetString(std::string(LANGUAGE_KEY), stored);
    }
    // The texts are shown again once the table is read and can answer them:
    // a failure reaches every pending refresh anyway, and a refresh of its
    // own would only report the same failure a second time.
    StoreLanguage(stored);

    auto request =
        assets::Assets::LoadAsset(std::string(TABLE_ASSET), std::string(engine::AssetTypes::TEXT_ASSET));
    if (!request) throw std::runtime_error(base::Format("{0} could not be loaded", TABLE_ASSET));
    std::shared_ptr<engine::Asset> asset = request->asset;
    std::string error = request->error;
    request->Release();
    if (!error.empty())
        throw std::runtime_error(base::Format("{0} could not be loaded: {1}", TABLE_ASSET, error));
    auto* table = dynamic_cast<engine::TextAsset*>(asset.get());
    if (table == nullptr) throw std::runtime_error(base::Format("{0} is not a text asset", TABLE_ASSET));
    LoadTable(table->text());
    // Only when the lookups can be answered (else each refresh would just fail).
    if (_texts && (_current != nullptr || FindLanguage(FallbackLanguage()) != nullptr)) RefreshTexts();
}

void Localization::LoadTable(std::string_view text) {
    std::vector<Line> lines = SplitLines(text);
    if (lines.empty()) throw std::runtime_error(base::Format("{0} is empty", TABLE_ASSET));
    std::vector<std::string> header = SplitCells(lines[0].text);
    for (size_t i = 1; i < header.size(); ++i) {
        std::string code = Lower(header[i]);
        auto keys = std::make_unique<KeyMap>();
        for (size_t j = 1; j < lines.size(); ++j) {
            std::vector<std::string> cells = SplitCells(lines[j].text);
            if (cells.size() <= i) {
                throw std::runtime_error(base::Format("{0}: line {1} has {2} cells, the header has {3}",
                                                      TABLE_ASSET, lines[j].number, cells.size(),
                                                      header.size()));
            }
            // try_emplace leaves the key alone when it is there already.
            if (!keys->try_emplace(std::move(cells[0]), std::move(cells[i])).second) {
                throw std::runtime_error(base::Format("{0}: the key {1} appears twice (language {2})",
                                                      TABLE_ASSET, cells[0], code));
            }
        }
        if (FindLanguage(code) != nullptr) {
            throw std::runtime_error(
                base::Format("{0}: the language {1} appears twice in the header", TABLE_ASSET, code));
        }
        _phrases->emplace_back(code, std::move(keys));
        if (code == _language) _current = _phrases->back().second.get();
    }
}

std::string Localization::FallbackLanguage() {
    std::string_view primary = PrimaryPart(_language);
    if (_phrases) {
        for (const auto& entry : *_phrases) {
            if (PrimaryPart(entry.first) == primary) return entry.first;
        }
    }
    return std::string(FALLBACK_LANGUAGE);
}

std::string Localization::GetString(std::string_view key) {
    if (!_phrases) Init();
    // No asset loader yet: there is nothing to read; the next lookup loads.
    if (!_phrases) return InvalidKey(key);
    if (_current == nullptr) {
        const std::string chosen = FallbackLanguage();
        // The choice is stored either way; the texts are shown again only in
        // a language the table has: a refresh that fails the same way would
        // fall back again and refresh every text once more, without end.
        if (FindLanguage(chosen) != nullptr) {
            ChangeLanguage(chosen);
        } else {
            StoreLanguage(chosen);
            throw std::out_of_range(base::Format("no localised texts for the language {0}", _language));
        }
    }
    auto found = _current->find(key);
    if (found == _current->end()) return InvalidKey(key);
    return found->second;
}

}  // namespace rovane::services
