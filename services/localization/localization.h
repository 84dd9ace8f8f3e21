// The process-wide table of localised strings: for every language code, a map
// from key to text, loaded on the first lookup from the CSV text asset
// "Localization.csv" through the asset loader. The current language is kept in
// the preferences store under LANGUAGE_KEY; without a stored choice the
// device's user-interface culture decides, and a language the table lacks
// falls back to one with the same primary part, else to "zh-cn".
//
// The table file: line 0 is the header (cell 0 titles the key column, cells
// 1..n are language codes, cleaned and lower-cased); every further line is a
// key (cleaned, letter case kept) and its texts, one per language. Cells are
// separated by the commas outside double-quoted stretches; a cell loses its
// outer double quotes and its doubled double quotes become single ones. Empty
// lines are skipped; an empty cell is the empty text.
//
// A load that fails (a missing or wrong asset, an empty file, a language twice
// in the header, a key twice in one language, a line with fewer cells than the
// header) throws to the caller of GetString and is not retried; the languages
// read before the failure stay. With no active asset loader at a lookup there
// is no table: the lookup gives the invalid-key text and the next one tries
// again. A lookup that cannot be answered fails once; it stores the fallback
// it chose but refreshes the texts only for a language the table has, so
// failing refreshes never schedule one another. Static state only; main thread only, like the engine objects
// it refreshes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ref.h"

namespace rovane::services {

class LocalizedText;

class Localization {
  public:
    static constexpr std::string_view LANGUAGE_KEY = "Rovane.Core.Localization.language";
    static constexpr std::string_view TABLE_ASSET = "Localization.csv";
    static constexpr std::string_view FALLBACK_LANGUAGE = "zh-cn";
    // The culture of a device that names none (or names "C" or "POSIX").
    static constexpr std::string_view DEFAULT_CULTURE = "en-US";

    // The current language code, lower case; empty until one was set.
    static const std::string& CurrentLanguage() { return _language; }
    // Sets the language (lower-cased), stores it in the preferences and, once
    // the table is loaded, shows every registered text again. The code is not
    // checked against the table; the empty code is a code like any other.
    static void ChangeLanguage(std::string_view lang);
    // The text for `key` in the current language, or "[invalid key: KEY]".
    // Loads the table on first use; throws what the load throws, and
    // std::out_of_range when neither the current language, nor one of its
    // primary part, nor the fallback language is in the table.
    static std::string GetString(std::string_view key);
    // Registers a text for the refreshes of ChangeLanguage (null is ignored).
    static void AddText(LocalizedText* text);

    // The device's user-interface culture as a language-region code: from the
    // first of LC_ALL, LC_MESSAGES and LANG that is set and not empty,
    // "en_US.UTF-8" giving "en-US"; "C", "POSIX" or nothing gives DEFAULT_CULTURE.
    static std::string DeviceCulture();
    // The same for one locale name (what DeviceCulture reads).
    static std::string CultureOfLocale(std::string_view locale);

    // Whether a table exists (a load has begun), and its languages in header order.
    static bool IsLoaded() { return _phrases.has_value(); }
    static std::vector<std::string> Languages();
    // Registered texts that are still alive.
    static size_t TextCount();

    // Forgets the table, the language and the registered texts (tests, a
    // fresh engine).
    static void Reset();

    // The cells of one table line, each cleaned (exposed for tests and tools).
    static std::vector<std::string> SplitCells(std::string_view line);
    static std::string _getExactValue(std::string_view cell);

  private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    using KeyMap = std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>>;
    // Language code -> key map, in header order (the maps stay in place as
    // languages are added, so _current may point into them).
    using Table = std::vector<std::pair<std::string, std::unique_ptr<KeyMap>>>;

    static void Init();
    static void LoadTable(std::string_view text);
    static const KeyMap* FindLanguage(std::string_view code);
    static void RefreshTexts();
    // The language a lookup falls back to from _language: the table's first
    // with the same primary part, else FALLBACK_LANGUAGE.
    static std::string FallbackLanguage();
    // ChangeLanguage without the refresh of the registered texts.
    static void StoreLanguage(std::string_view lang);

    static std::optional<std::vector<engine::Ref<LocalizedText>>> _texts;
    static std::optional<Table> _phrases;
    static std::string _language;
    // The key map of _language, when the table has it (kept in step with both).
    static const KeyMap* _current;
};

}  // namespace rovane::services
