// PlayerPrefs and Application.persistentDataPath in a game's script: values
// set, read back with and without defaults, deleted and saved into the
// persistent data folder, where scripts may also write files of their own.
#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "engine/platform/preferences.h"
#include "tests/script/hotfix/script_scene_fixture.h"

namespace rovane::script::test {
namespace {

class SavesApiTest : public ScriptSceneTest {
  protected:
    std::string Saves(const char* method, script::ValueList arguments = {}) {
        return std::get<std::string>(Call("Fixtures.SavesCalls", method, std::move(arguments)));
    }
};

TEST_F(SavesApiTest, ScriptsSetReadDeleteAndSaveTheirValues) {
    EXPECT_EQ(Saves("Use"), "120 True Ada 李 7 0 none 0 2.5 -1 True False");
    const std::string file = folder / std::string(engine::Preferences::SAVES_FILE_NAME);
    ASSERT_TRUE(base::FileExists(file)) << "Save() wrote the file at once";
    engine::Preferences written(file);
    EXPECT_EQ(written.GetInt("best"), 120);
    EXPECT_EQ(written.GetFloat("volume"), 0.1f);
    EXPECT_FALSE(written.HasKey("name"));
    Call("Fixtures.SavesCalls", "DeleteAll");
    EXPECT_FALSE(engine.playerPrefs().HasKey("best"));
    EXPECT_EQ(Saves("NullKey"), "ArgumentNullException");
}

TEST_F(SavesApiTest, ScriptsWriteTheirOwnFilesIntoThePersistentDataFolder) {
    // A folder that is not there yet is made.
    engine.application().persistentDataPath = folder / "device";
    const std::string path =
        Saves("WriteIntoPersistentData", {std::string("notes.txt"), std::string("level 3")});
    EXPECT_EQ(path, folder / "device/notes.txt");
    EXPECT_EQ(base::ReadFile(path).value_or(""), "level 3");
}

}  // namespace
}  // namespace rovane::script::test
