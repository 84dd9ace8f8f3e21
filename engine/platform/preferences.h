// The preferences store: texts, integers and floats by key, kept in one text
// file (JSON) in the persistent data folder. Changes live in memory until
// Save() (or the store's destruction at engine shutdown) writes the whole file
// atomically, so a crash during a write leaves the previous file intact. A key
// holds one kind of value; reading it as another kind gives the default.
// A float reads back with the bits it was stored with, whatever the
// process's locale (non-finite values included). An unreadable or damaged
// file starts an empty store, with one warning line.
// Owned by the Engine; main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace rovane::engine {

class Preferences {
  public:
    // Writes `bytes` as the new content of `path`; throws on failure. The
    // default is base::WriteFileAtomic. Tests inject failing writers.
    using Writer = std::function<void(const std::string& path, std::string_view bytes)>;

    // The file name inside the persistent data folder.
    static constexpr std::string_view FILE_NAME = "preferences.json";
    // The game's saves (PlayerPrefs), in the same folder: outside the save
    // folder (DLC/) that updates rewrite and the launcher's "Clear" removes,
    // and apart from the shell's store, so that a game's DeleteAll leaves
    // the player's language alone.
    static constexpr std::string_view SAVES_FILE_NAME = "playerprefs.json";

    // Loads `filePath` when it exists.
    explicit Preferences(std::string filePath, Writer writer = {});
    // Saves when something changed; a failure is logged, never thrown.
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file. False (with an error line) when the writer failed; the
    // values stay in memory and a later Save() tries again.
    bool Save();
    bool HasUnsavedChanges() const { return _dirty; }
    const std::string& filePath() const { return _filePath; }

    // The current engine's store. Throws std::logic_error without an engine.
    static Preferences& Current();

  private:
    using Value = std::variant<std::string, int, float>;
    void Load();
    std::string _filePath;
    Writer _writer;
    std::map<std::string, Value> _values;
    bool _dirty = false;
};

}  // namespace rovane::engine
