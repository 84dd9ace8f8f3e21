// LocalizedText on a manual clock: its text shows 100 ms after its first
// frame and again 100 ms after each language change; failures leave the label
// as it was and reach the log; destroyed texts drop out of the refreshes;
// scenes store it with its key.
#include "services/localization/localized_text.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/core/field_table.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "services/localization/localization.h"
#include "tests/services/localization/localization_fixture.h"

namespace rovane::services {

namespace {

using services::Localization;
using services::LocalizedText;

class LocalizedTextTest : public services::test::LocalizationTest {
  protected:
    LocalizedTextTest() {
        engine::RegisterUiTypes();
        LocalizedText::RegisterType();
    }

    // A scene object with a label and a localised text for `key`.
    engine::Text* Label(const std::string& key, bool withText = true) {
        engine::SceneObject* object = engine::SceneObject::Create("Label " + key);
        engine::Text* text = withText ? object->AddComponent<engine::Text>() : nullptr;
        object->AddComponent<LocalizedText>()->key = key;
        return text;
    }
};

TEST_F(LocalizedTextTest, ShowsItsText100MillisecondsAfterItsFirstFrame) {
    Table("Key,en,zh-cn\nhello,Hello,你好\n");
    engine::Text* label = Label("hello");
    engine->RunFrame();  // first frame: registers and schedules
    EXPECT_EQ(Localization::TextCount(), 1u);
    Frame(0.099);
    EXPECT_EQ(label->text, "");
    Frame(0.001);
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(label->changeCount(), 1u);
}

TEST_F(LocalizedTextTest, ShowsTheNewLanguage100MillisecondsAfterAChange) {
    Table("Key,en,zh-cn\nhello,Hello,你好\n");
    engine::Text* first = Label("hello");
    engine::Text* second = Label("missing");
    engine->RunFrame();
    Frame(0.1);
    ASSERT_EQ(first->text, "Hello");
    EXPECT_EQ(second->text, "[invalid key: missing]");

    Localization::ChangeLanguage("zh-CN");
    Frame(0.05);
    EXPECT_EQ(first->text, "Hello");
    Frame(0.05);
    EXPECT_EQ(first->text, "你好");
    EXPECT_EQ(second->text, "[invalid key: missing]");
}

TEST_F(LocalizedTextTest, PendingRefreshesEachCompleteAndTheLastWins) {
    Table("Key,en,zh-cn\nhello,Hello,你好\n");
    engine::Text* label = Label("hello");
    engine->RunFrame();
    Frame(0.05);
    Localization::ChangeLanguage("zh-cn");  // the first-frame refresh is still pending
    Frame(0.05);
    EXPECT_EQ(label->text, "你好");  // the first one reads the language of its own time
    Localization::ChangeLanguage("en");
    Frame(0.05);
    EXPECT_EQ(label->text, "你好");
    Frame(0.05);
    EXPECT_EQ(label->text, "Hello");
    EXPECT_EQ(engine->timers().PendingCount(), 0u);
}

TEST_F(LocalizedTextTest, AFailedRefreshKeepsTheLabelAndIsLogged) {
    Table("Key,en\nhello,Hello\nbroken\n");  // the load fails at the short line
    engine::Text* label = Label("hello");
    label->SetText("before");
    engine->RunFrame();
    Frame(0.1);
    EXPECT_EQ(label->text, "before");
    auto errors = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line 3 has 1 cells"), std::string::npos) << errors[0];
}

// A lookup that cannot be answered fails once for each refresh that asked,
// and no refresh schedules others: the log stays as it is once they are done,
// and the stored language is the fallback the lookup chose.
struct UnanswerableCase {
    const char* name;
    const char* csv;
    const char* lang;
};

class UnanswerableLookupTest : public LocalizedTextTest,
                               public ::testing::WithParamInterface<UnanswerableCase> {};

TEST_P(UnanswerableLookupTest, FailsOncePerTextWithoutRefreshingAgain) {
    constexpr size_t TEXTS = 3;
    ::setenv("LANG", GetParam().lang, 1);
    Table(GetParam().csv);
    log.Clear();
    std::vector<engine::Text*> labels;
    for (size_t i = 0; i < TEXTS; ++i) {
        labels.push_back(Label("hello"));
        labels.back()->SetText("before");
    }
    engine->RunFrame();
    Frame(0.1);
    EXPECT_EQ(log.Lines(base::LogLevel::Exception).size(), TEXTS);
    for (int step = 0; step < 30; ++step) Frame(0.1);
    EXPECT_EQ(log.Lines(base::LogLevel::Exception).size(), TEXTS);
    EXPECT_EQ(engine->timers().PendingCount(), 0u);
    for (engine::Text* label : labels) EXPECT_EQ(label->text, "before");
    EXPECT_EQ(StoredLanguage(), "zh-cn");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnanswerableLookupTest,
                         ::testing::Values(UnanswerableCase{"MissingLanguageWithoutFallback",
                                                            "Key,en\nhello,Hello\n", "fr_FR.UTF-8"},
                                           UnanswerableCase{"FailedLoad", "Key,en\nhello,Hello\nbroken\n",
                                                            "en_US.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizedTextTest, WithoutALabelTheRefreshIsLoggedAsAnError) {
    Table("Key,en\nhello,Hello\n");
    Label("hello", false);
    engine->RunFrame();
    Frame(0.1);
    auto errors = log.Lines(base::LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("LocalizedText on Label hello has no Text"), std::string::npos) << errors[0];
}

TEST_F(LocalizedTextTest, DestroyedTextsAreSkippedAndDropped) {
    Table("Key,en,zh-cn\nhello,Hello,你好\n");
    engine::Text* kept = Label("hello");
    engine::SceneObject* doomed = engine::SceneObject::Create("Doomed");
    doomed->AddComponent<engine::Text>();
    doomed->AddComponent<LocalizedText>()->key = "hello";
    engine->RunFrame();
    Frame(0.1);
    ASSERT_EQ(Localization::TextCount(), 2u);
    engine::Object::Destroy(doomed);
    engine->RunFrame();  // destruction happens at the end of the frame
    const size_t timersBefore = engine->timers().PendingCount();
    Localization::ChangeLanguage("zh-cn");
    EXPECT_EQ(Localization::TextCount(), 1u);
    EXPECT_EQ(engine->timers().PendingCount(), timersBefore + 1);  // only the living text refreshes
    Frame(0.1);
    EXPECT_EQ(kept->text, "你好");
    EXPECT_TRUE(log.Lines(base::LogLevel::Exception).empty());
}

TEST_F(LocalizedTextTest, ScenesStoreItWithItsKey) {
    const engine::TypeInfo* type = engine::FieldTable::Find("LocalizedText");
    ASSERT_NE(type, nullptr);
    engine::SceneObject* object = engine::SceneObject::Create("Stored");
    engine::Component* component = object->AddComponent("LocalizedText");
    ASSERT_NE(dynamic_cast<LocalizedText*>(component), nullptr);
    EXPECT_EQ(engine::ReadFields(*component, {{"key", "title"}}, {}), 1u);
    EXPECT_EQ(dynamic_cast<LocalizedText*>(component)->key, "title");
    EXPECT_EQ(engine::WriteFields(*component, {}), nlohmann::json({{"key", "title"}}));
}

}  // namespace

}  // namespace rovane::services
