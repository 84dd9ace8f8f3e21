// The localisation operations as the game's scripts reach them (through the
// generated call bindings of Rovane.Core): lookups, language changes, the
// current language and a LocalizedText reached by its handle.
#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/assets_behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "script/api/object_handles.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "services/localization/localization.h"
#include "services/localization/localized_text.h"
#include "tests/script/hotfix/hotfix_fixture.h"

namespace rovane::script {

namespace {

using services::Localization;

// Gives each test the same start: a fresh localisation state, a small two-language table on disk
// and a loaded game. The tests then act through the script class Fixtures.Texts and check the
// outcome on the native side as well.
class LocalizationApiTest : public script::test::HotfixTest {
  protected:
    // LC_ALL and LC_MESSAGES take precedence over LANG on POSIX systems, so both are removed
    // before LANG is set; otherwise the locale of the machine running the tests could override
    // en_US.
    void SetUp() override {
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "en_US.UTF-8", 1);
        // The localisation state is static and outlives a test object, so it is cleared before the
        // set-up and again in TearDown.
        Localization::Reset();
        base::CreateDirectories(folder / "Assets/HotUpdateResources/TextAsset");
        base::WriteFileAtomic(folder / "Assets/HotUpdateResources/TextAsset/Localization.csv",
                              "Key,zh-cn,en\nhello,你好,Hello\ntitle,标题,Title\n");
        assets::Assets::Loader().AddSearchPath("Assets/HotUpdateResources/TextAsset");
        engine::SceneObject::Create("Assets")->AddComponent<assets::AssetsBehaviour>();
        LoadGameWithFixtures();
    }
    void TearDown() override { Localization::Reset(); }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        return CallScript("Fixtures.Texts", method, std::move(arguments));
    }
    // For operations that answer with a text; std::get throws when the script returned anything
    // else, null included, so a missing result cannot pass as an empty string.
    std::string Text(const char* method, script::ValueList arguments = {}) {
        return std::get<std::string>(Call(method, std::move(arguments)));
    }
};

TEST_F(LocalizationApiTest, ScriptsLookUpAndChangeTheLanguage) {
    // No language is current until something is looked up: the first Get below settles on en, and
    // only then does Current report it.
    EXPECT_EQ(Text("Current"), "");
    EXPECT_EQ(Text("Get", {std::string("hello")}), "Hello");
    EXPECT_EQ(Text("Current"), "en");
    // Change answers with the code it stored, here ZH-CN lower-cased to zh-cn, and the same code
    // must appear in the native state and in the saved preferences.
    EXPECT_EQ(Text("Change", {std::string("ZH-CN")}), "zh-cn");
    EXPECT_EQ(Text("Get", {std::string("title")}), "标题");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
    EXPECT_EQ(engine.preferences().GetString(std::string(Localization::LANGUAGE_KEY)), "zh-cn");
    // Keys, unlike language codes, are matched with their case: the table has title but not Title,
    // and a miss gives a marker text instead of an exception.
    EXPECT_EQ(Text("Get", {std::string("Title")}), "[invalid key: Title]");
}

// Any code is taken as given (lower-cased), the empty one too.
TEST_F(LocalizationApiTest, ScriptsMayChooseAnyCodeTheEmptyOneIncluded) {
    const struct {
        const char* code;
        const char* current;
    } cases[] = {{"ZH-CN", "zh-cn"}, {"", ""}, {"xx-YY", "xx-yy"}, {"en", "en"}};
    // The table has columns for zh-cn and en only, so the empty code and xx-yy are stored without
    // a matching column. The cases share one state and run in order, which also shows that en can
    // be chosen after them.
    for (const auto& c : cases) {
        EXPECT_EQ(Text("Change", {std::string(c.code)}), c.current) << c.code;
        EXPECT_EQ(engine.preferences().GetString(std::string(Localization::LANGUAGE_KEY)), c.current);
    }
}

TEST_F(LocalizationApiTest, ANullLanguageIsRefusedInTheScript) {
    EXPECT_EQ(Text("ChangeToNull"), "lang");
}

TEST_F(LocalizationApiTest, ScriptsReachALocalizedTextByItsHandle) {
    engine::SceneObject* object = engine::SceneObject::Create("Title");
    object->AddComponent<engine::Text>();
    auto* text = object->AddComponent<services::LocalizedText>();
    text->key = "hello";
    // Counted after the component is added, so that only the timer started by the change of key is
    // measured.
    const size_t timersBefore = engine.timers().PendingCount();
    // Rekey answers with the key the component had before, hello, while the new one is read from
    // the native component on the next line.
    EXPECT_EQ(Text("Rekey", {script::ObjectHandles::Handle(text), std::string("title")}), "hello");
    EXPECT_EQ(text->key, "title");
    EXPECT_EQ(Localization::TextCount(), 1u);
    EXPECT_EQ(engine.timers().PendingCount(), timersBefore + 1);  // the refresh, due in 100 ms
}

TEST_F(LocalizationApiTest, AFailedLoadReachesTheScriptAsAnException) {
    // Replacing the file here still takes effect because the table is read at the first lookup,
    // not while the game loads. The key hello now stands in two rows, which makes that load fail.
    base::WriteFileAtomic(folder / "Assets/HotUpdateResources/TextAsset/Localization.csv",
                          "Key,en\nhello,Hello\nhello,Again\n");
    try {
        Call("Get", {std::string("hello")});
        ADD_FAILURE() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_NE(error.Message().find("the key hello appears twice"), std::string::npos) << error.what();
    }
}

}  // namespace

}  // namespace rovane::script
