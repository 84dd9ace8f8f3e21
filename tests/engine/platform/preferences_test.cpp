/*
 * Tests the key and value store by itself and through the engine that owns one. Values are set in
 * memory, written by Save() or when the store is destroyed with changes pending, and read back by
 * opening another store on the same path. Failed writes and damaged files must cost neither the
 * values in memory nor the ability to go on.
 */
#include "engine/platform/preferences.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/log.h"
#include "tests/engine/engine_fixture.h"

namespace rovane::engine::test {
namespace {

using engine::Preferences;

class PreferencesTest : public EngineTest {};

TEST_F(PreferencesTest, ValuesSurviveAnEngineRestart) {
    engine->preferences().SetString("Rovane.Core.Localization.language", "中文");
    engine->preferences().SetInt("launches", 3);
    engine->preferences().SetFloat("volume", 0.7f);
    engine.reset();  // shutdown saves

    engine = MakeEngine();
    // Current() must now give the new engine's store, which the file path below confirms.
    Preferences& reopened = Preferences::Current();
    EXPECT_EQ(reopened.GetString("Rovane.Core.Localization.language"), "中文");
    EXPECT_EQ(reopened.GetInt("launches"), 3);
    EXPECT_EQ(reopened.GetFloat("volume"), 0.7f);
    EXPECT_EQ(reopened.filePath(), folder / "preferences.json");
}

TEST_F(PreferencesTest, AKeyHoldsOneKindAndOtherKindsReadTheDefault) {
    Preferences& preferences = engine->preferences();
    preferences.SetInt("n", 5);
    // A value of another kind is not converted: the stored 5 reads as "none" here and as -1 for a
    // float.
    EXPECT_EQ(preferences.GetString("n", "none"), "none");
    EXPECT_EQ(preferences.GetFloat("n", -1), -1);
    // Setting another kind replaces the old value under the same key, so the integer is gone and
    // GetInt gives its default.
    preferences.SetString("n", "text");
    EXPECT_EQ(preferences.GetInt("n", 9), 9);
    EXPECT_EQ(preferences.GetString("n"), "text");
    EXPECT_TRUE(preferences.HasKey("n"));
    preferences.DeleteKey("n");
    EXPECT_FALSE(preferences.HasKey("n"));
    EXPECT_EQ(preferences.GetString("missing", "fallback"), "fallback");
}

TEST_F(PreferencesTest, AFailedWriteLeavesTheOldFileAndTheValuesInMemory) {
    const std::string path = folder / "prefs.json";
    {
        Preferences preferences(path);
        preferences.SetString("language", "English");
        ASSERT_TRUE(preferences.Save());
    }
    const auto before = base::ReadFile(path);

    // A writer that dies half-way: a partial temporary file, no rename.
    int attempts = 0;
    // Stands in for the real writer: it puts half the bytes in a side file and throws, leaving the
    // target untouched. Save() has to turn the exception into false.
    auto failing = [&](const std::string& target, std::string_view bytes) {
        ++attempts;
        auto partial = target + ".partial";
        std::FILE* file = std::fopen(partial.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
        std::fclose(file);
        throw std::runtime_error("disk full");
    };
    // Declared outside the store's scope so that it still captures the error logged by the store's
    // destructor.
    base::CapturedLog log;
    {
        Preferences preferences(path, failing);
        EXPECT_EQ(preferences.GetString("language"), "English");
        preferences.SetString("language", "Deutsch");
        EXPECT_FALSE(preferences.Save());
        EXPECT_TRUE(preferences.HasUnsavedChanges());
        EXPECT_EQ(preferences.GetString("language"), "Deutsch");
    }  // the shutdown save fails too, and is only logged
    // One attempt from Save() and one from the destructor, which tries again because the failed
    // save left the changes marked as unsaved. Each logs one error.
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(log.Lines(base::LogLevel::Error).size(), 2u);
    EXPECT_EQ(base::ReadFile(path), before);
    EXPECT_EQ(Preferences(path).GetString("language"), "English");
}

TEST_F(PreferencesTest, ADamagedFileStartsAnEmptyStoreWithAWarning) {
    const std::string path = folder / "damaged.json";
    base::WriteFileAtomic(path, "{\"language\": {\"string\": \"Eng");
    base::CapturedLog log;
    Preferences preferences(path);
    EXPECT_FALSE(preferences.HasKey("language"));
    EXPECT_EQ(log.Lines(base::LogLevel::Warning).size(), 1u);
    // The store stays usable after the damage, and the next save replaces the bad file with a
    // readable one.
    preferences.SetInt("fresh", 1);
    EXPECT_TRUE(preferences.Save());
    EXPECT_EQ(Preferences(path).GetInt("fresh"), 1);
}

TEST_F(PreferencesTest, NothingIsWrittenWithoutChanges) {
    const std::string path = folder / "untouched.json";
    {
        Preferences preferences(path);
        EXPECT_EQ(preferences.GetInt("x", 4), 4);
    }
    // Reading a default does not store it, so the destructor finds no changes and creates no file.
    EXPECT_FALSE(base::FileExists(path));
}

}  // namespace
}  // namespace rovane::engine::test
