// The game's saves (the engine's second preferences store): where they live,
// that they survive a restart and a process killed right after Save(), that
// floats come back with their exact bits in a locale that writes decimal
// commas, and that a damaged file gives the defaults with one warning.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/files.h"
#include "base/format.h"
#include "base/log.h"
#include "engine/platform/preferences.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/child_test.h"

namespace rovane::engine::test {
namespace {

using engine::Preferences;

// The environment variable that hands the parent test's data folder to the child process. Without
// it the child test skips itself.
constexpr const char* CHILD_DATA = "ROVANE_TEST_SAVES_CHILD_DATA";

class PlayerPrefsTest : public EngineTest {};

std::string FloatKey(size_t index) {
    return base::Format("f{0}", index);
}

TEST_F(PlayerPrefsTest, SavesLiveBesideTheShellsStoreAndSurviveARestart) {
    engine->preferences().SetString("Rovane.Core.Localization.language", "zh-cn");
    Preferences& saves = engine->playerPrefs();
    EXPECT_EQ(saves.filePath(), folder / "playerprefs.json");
    saves.SetInt("best", 120);
    saves.SetString("name", "Ada");
    engine.reset();  // a normal exit writes both

    // The old engine has to be gone before this one starts, since its shutdown is what puts the
    // values into the files read here.
    engine = MakeEngine();
    EXPECT_EQ(engine->playerPrefs().GetInt("best"), 120);
    EXPECT_EQ(engine->playerPrefs().GetString("name"), "Ada");
    EXPECT_FALSE(engine->playerPrefs().HasKey("Rovane.Core.Localization.language"));
    // No Save() follows: the deletion reaches the file through the shutdown on the next line.
    engine->playerPrefs().DeleteAll();
    engine.reset();

    engine = MakeEngine();
    EXPECT_FALSE(engine->playerPrefs().HasKey("best"));
    EXPECT_EQ(engine->preferences().GetString("Rovane.Core.Localization.language"), "zh-cn")
        << "the game's DeleteAll leaves the shell's store alone";
}

// Sets the numeric locale for the scope, the way a device in Germany runs.
class NumericLocale {
  public:
    // Passing nullptr only asks for the current locale's name. It is copied into a string because
    // the next setlocale call may overwrite the returned buffer. If the requested locale is not
    // installed, setlocale returns null and changes nothing, and set() lets the test skip.
    explicit NumericLocale(const char* name) : _old(std::setlocale(LC_NUMERIC, nullptr)) {
        _set = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // The locale is shared by the process, so it is put back even when an assertion leaves the
    // test early.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, _old.c_str()); }
    bool set() const { return _set; }

  private:
    std::string _old;
    bool _set = false;
};

TEST_F(PlayerPrefsTest, FloatsReadBackBitExactInALocaleWithDecimalCommas) {
    NumericLocale german("de_DE.UTF-8");
    if (!german.set()) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    // Each value is one that a text format easily loses. 0.1f and a third have no exact binary
    // form, -0.0f has only its sign to tell it from zero, and 16777217 is 2^24 + 1, which a float
    // rounds to 16777216. JSON has no number for the infinities and NaNs at the end.
    const float values[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            16777217.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0xffc00000u),   // the NaN that C# float.NaN has
                            std::bit_cast<float>(0x7f812345u)};  // a signalling NaN with a payload
    Preferences& saves = engine->playerPrefs();
    for (size_t i = 0; i < std::size(values); ++i) saves.SetFloat(FloatKey(i), values[i]);
    ASSERT_TRUE(saves.Save());
    const std::string text = base::ReadFile(saves.filePath()).value_or("");
    EXPECT_NE(text.find("0.1"), std::string::npos) << "written short, with a decimal point: " << text;

    // A second store on the same file, opened while the comma locale is still set, so parsing is
    // tested too and nothing comes from the first store's memory.
    Preferences reread(saves.filePath());
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(i);
        // Bits are compared because a NaN never equals itself and -0.0f equals 0.0f. The default
        // of 7 would expose a key that was not read.
        EXPECT_EQ(std::bit_cast<uint32_t>(reread.GetFloat(FloatKey(i), 7.0f)),
                  std::bit_cast<uint32_t>(values[i]));
    }
}

TEST_F(PlayerPrefsTest, ADamagedFileGivesTheDefaultsAndOneWarning) {
    // A file cut off in the middle, bytes that are not JSON, valid JSON whose top level is not an
    // object, and an empty file.
    const char* damaged[] = {"{\"best\": {\"int\": 12", "\x01\x02 not json", "[1, 2, 3]", ""};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        // The engine is closed before the file is replaced, so that its shutdown cannot write over
        // the damaged content.
        engine.reset();
        base::WriteFileAtomic(folder / "playerprefs.json", content);
        engine = MakeEngine();
        // Capturing starts after the engine is made, yet the warning is still counted: the saves
        // are read at the first playerPrefs() call. The later calls reuse that store and do not
        // warn again.
        base::CapturedLog log;
        EXPECT_EQ(engine->playerPrefs().GetInt("best", 5), 5);
        EXPECT_EQ(engine->playerPrefs().GetString("name", "none"), "none");
        EXPECT_FALSE(engine->playerPrefs().HasKey("best"));
        EXPECT_EQ(log.Lines(base::LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log.Lines(base::LogLevel::Error).empty());
    }
}

// The child's entry: saves, changes one more value without saving, and dies.
TEST(PlayerPrefsChildProcess, DISABLED_SaveThenDie) {
    // The DISABLED_ prefix keeps this out of normal runs. The kill test starts it by its full
    // name.
    const char* data = std::getenv(CHILD_DATA);
    if (data == nullptr) GTEST_SKIP() << "started only by the kill test";
    engine::EngineOptions options;
    options.persistentDataPath = data;
    engine::Engine engine(std::move(options));
    engine.playerPrefs().SetInt("best", 300);
    engine.playerPrefs().SetFloat("volume", 0.35f);
    // The exit codes 3 and 4 tell a failed save from a signal that did not end the process; the
    // parent prints the status. _Exit runs no destructors, so the engine gets no shutdown save.
    if (!engine.playerPrefs().Save()) std::_Exit(3);
    engine.playerPrefs().SetInt("best", 999);  // never saved
    // SIGKILL cannot be caught, so the engine's destructor never runs and 999 stays in memory
    // only. The parent must therefore find 300.
    raise(SIGKILL);
    std::_Exit(4);
}

TEST_F(PlayerPrefsTest, WhatSaveWroteSurvivesAKillRightAfterIt) {
    {
        rovane::test_support::ChildTest child("PlayerPrefsChildProcess.DISABLED_SaveThenDie",
                                              {{CHILD_DATA, folder.Path()}});
        ASSERT_TRUE(child.started());
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }
    // The parent reopens the folder once the child is dead, so both values can only come from the
    // file that the child's Save() left.
    engine.reset();
    engine = MakeEngine();
    EXPECT_EQ(engine->playerPrefs().GetInt("best"), 300);
    EXPECT_EQ(engine->playerPrefs().GetFloat("volume"), 0.35f);
}

}  // namespace
}  // namespace rovane::engine::test
