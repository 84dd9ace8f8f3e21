// The localisation table as the game sees it: the language chosen from the
// stored preference or the device culture with its fallbacks, the CSV cell
// rule, lookups, language changes and every failure of the load.
#include "services/localization/localization.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "assets/assets_behaviour.h"
#include "engine/scene/scene_object.h"
#include "services/localization/localized_text.h"
#include "tests/services/localization/localization_fixture.h"

namespace rovane::services {

namespace {

using services::Localization;
using services::test::LocalizationTest;

// zh-cn stands before en, so a test that expects "Hello" also shows that the column was picked by
// its code and not by its position.
const char* const BILINGUAL = "Key,zh-cn,en\nhello,你好,Hello\ntitle,标题,Title\n";

// A null leaves the variable unset, while "" sets it to an empty value. The cases need both,
// because an empty variable must be passed over just like an unset one.
struct CultureCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* culture;
};

class DeviceCultureTest : public ::testing::TestWithParam<CultureCase> {};

TEST_P(DeviceCultureTest, ComesFromTheFirstLocaleVariableThatIsSet) {
    const CultureCase& c = GetParam();
    // The order is also the precedence the cases expect: with fr_FR, de_DE and en_US set in this
    // order the culture is fr-FR, and with LC_ALL empty it is de-DE.
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
    for (const auto& [name, value] : variables) {
        // A null has to remove the variable, not just skip it. The environment belongs to the
        // process, so an LC_ALL left by the shell or by an earlier case would otherwise outrank
        // the LANG under test.
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    EXPECT_EQ(Localization::DeviceCulture(), c.culture);
}

// The encoding after the dot and the modifier after the @ are cut off and the underscore becomes a
// hyphen, so zh_CN.GB18030 gives zh-CN with its capitals kept. C and POSIX name no language and
// give en-US, as does having no usable variable at all.
INSTANTIATE_TEST_SUITE_P(Locales, DeviceCultureTest,
                         ::testing::Values(CultureCase{nullptr, nullptr, "en_US.UTF-8", "en-US"},
                                           CultureCase{nullptr, nullptr, "zh_CN.GB18030", "zh-CN"},
                                           CultureCase{nullptr, nullptr, "fr_FR@euro", "fr-FR"},
                                           CultureCase{nullptr, nullptr, "de", "de"},
                                           CultureCase{nullptr, nullptr, "C", "en-US"},
                                           CultureCase{nullptr, nullptr, "C.UTF-8", "en-US"},
                                           CultureCase{nullptr, nullptr, "POSIX", "en-US"},
                                           CultureCase{nullptr, nullptr, nullptr, "en-US"},
                                           CultureCase{nullptr, nullptr, "", "en-US"},
                                           CultureCase{"fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", "fr-FR"},
                                           CultureCase{"", "de_DE.UTF-8", "en_US.UTF-8", "de-DE"},
                                           CultureCase{nullptr, "", "ja_JP.UTF-8", "ja-JP"}));

struct ChoiceCase {
    const char* name;
    const char* deviceLocale;
    const char* stored;  // null: no stored choice
    const char* table;
    const char* language;  // chosen, current and stored after the first lookup
    const char* hello;
};

// The fixture is already a gtest test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class LanguageChoiceTest : public LocalizationTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoiceTest, PicksStoresAndKeepsTheLanguage) {
    const ChoiceCase& c = GetParam();
    ::setenv("LANG", c.deviceLocale, 1);
    // This has to happen before the first lookup, which is what makes the choice. Without a stored
    // code the device culture decides.
    if (c.stored != nullptr) StoreLanguage(c.stored);
    Table(c.table);
    // The lookup loads the table and settles the language, so it must come before the checks of
    // the current and the stored language.
    EXPECT_EQ(Localization::GetString("hello"), c.hello);
    EXPECT_EQ(Localization::CurrentLanguage(), c.language);
    // The chosen code is written back, even where it replaces a stored one: de-at becomes zh-cn.
    EXPECT_EQ(StoredLanguage(), c.language);
    EXPECT_EQ(Localization::GetString("hello"), c.hello);  // every lookup afterwards too
    EXPECT_EQ(Localization::CurrentLanguage(), c.language);
}

// The exact code is tried first, then the first header code with the same primary part, then
// zh-cn. So en-US takes en from the bilingual table, and en-AU takes en-gb from a header of en-gb,
// en-us, en, although a plain en follows. A stored de-at ends at zh-cn even on an en_US device,
// which shows that the device culture is not asked once a choice is stored.
INSTANTIATE_TEST_SUITE_P(
    Choices, LanguageChoiceTest,
    ::testing::Values(
        ChoiceCase{"SamePrimaryPart", "en_US.UTF-8", nullptr, BILINGUAL, "en", "Hello"},
        ChoiceCase{"NoMatchFallsBackToZhCn", "fr_FR.UTF-8", nullptr, BILINGUAL, "zh-cn", "你好"},
        ChoiceCase{"StoredChoiceWins", "en_US.UTF-8", "zh-cn", BILINGUAL, "zh-cn", "你好"},
        ChoiceCase{"StoredChoiceMissingFallsBackAndIsReplaced", "en_US.UTF-8", "de-at", BILINGUAL, "zh-cn",
                   "你好"},
        ChoiceCase{"StoredChoiceOfSamePrimaryPart", "zh_CN.UTF-8", "en-gb", BILINGUAL, "en", "Hello"},
        ChoiceCase{"ExactCultureInTable", "en_GB.UTF-8", nullptr, "Key,en,en-gb\nhello,Hello,Hullo\n",
                   "en-gb", "Hullo"},
        ChoiceCase{"FirstCodeOfThePrimaryPartInHeaderOrder", "en_AU.UTF-8", nullptr,
                   "Key,en-gb,en-us,en\nhello,Hullo,Howdy,Hello\n", "en-gb", "Hullo"},
        ChoiceCase{"HeaderCapitalsAreLowerCased", "en_US.UTF-8", nullptr, "Key,ZH-CN,EN\nhello,你好,Hello\n",
                   "en", "Hello"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizationTest, HeaderCodesAreCleanedAndLowerCasedInHeaderOrder) {
    Table("\"Key\",\"ZH-CN\",En,\"fr-FR\"\nhello,a,b,c\n");
    // Only the load matters here, not the text: the language list is filled by the first lookup.
    Localization::GetString("hello");
    // The first header cell names the key column and does not count as a language.
    EXPECT_EQ(Localization::Languages(), (std::vector<std::string>{"zh-cn", "en", "fr-fr"}));
}

struct CellCase {
    const char* line;
    std::vector<std::string> cells;
};

class CellRuleTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellRuleTest, SplitsOutsideQuotesAndCleans) {
    EXPECT_EQ(Localization::SplitCells(GetParam().line), GetParam().cells);
}

// A comma splits only when an even number of quotes follows it. In the greeting line six quotes
// follow the first comma, which splits, and five follow the one after Hello, which does not.
// Cleaning then drops one enclosing pair and turns each doubled quote into one, so "a""" becomes
// a". A lone quote has no partner and stays, spaces are kept, and an empty line still gives one
// empty cell.
INSTANTIATE_TEST_SUITE_P(
    Lines, CellRuleTest,
    ::testing::Values(CellCase{"a,b,c", {"a", "b", "c"}},
                      CellCase{"greeting,\"Hello, \"\"friend\"\"\",x",
                               {"greeting", "Hello, \"friend\"", "x"}},
                      CellCase{"k,\"one, two, three\"", {"k", "one, two, three"}},
                      CellCase{"k,,", {"k", "", ""}}, CellCase{"k,\"\"", {"k", ""}},
                      CellCase{"k,\"", {"k,\""}},  // an odd quote count: the comma is inside
                      CellCase{"\"", {"\""}}, CellCase{"k,say \"\"hi\"\"", {"k", "say \"hi\""}},
                      CellCase{"k,\"a\"\"\"", {"k", "a\""}},
                      CellCase{" spaced , kept ", {" spaced ", " kept "}}, CellCase{"", {""}}));

TEST_F(LocalizationTest, AQuotedCellKeepsItsCommaAndOneQuote) {
    // Three quotes follow the comma after yes, an odd number, so the line has two cells and
    // matches the header.
    Table("Key,en\nquote,\"He said \"\"yes, please\"\"\"\n");
    EXPECT_EQ(Localization::GetString("quote"), "He said \"yes, please\"");
}

TEST_F(LocalizationTest, LinesEndAtAnyLineBreakAndEmptyLinesAreSkipped) {
    // The table mixes CRLF, a lone CR and LF. The blank lines must be dropped before cells are
    // counted: each would otherwise be an entry of one cell under a header of two, which fails the
    // load.
    Table("Key,en\r\nCR,first\rLF,second\n\nCRLF,third\r\n\r\n");
    EXPECT_EQ(Localization::GetString("CR"), "first");
    EXPECT_EQ(Localization::GetString("LF"), "second");
    EXPECT_EQ(Localization::GetString("CRLF"), "third");
}

TEST_F(LocalizationTest, MissingKeysGiveTheInvalidKeyTextAndKeysAreCaseSensitive) {
    // Two keys that differ only in case must not count as a duplicate, since a key that appears
    // twice ends the load with an error.
    Table("Key,en\nTitle,Upper\ntitle,lower\n");
    EXPECT_EQ(Localization::GetString("Title"), "Upper");
    EXPECT_EQ(Localization::GetString("title"), "lower");
    // A missing key is answered with a text that names it, not with an exception, so the gap shows
    // up on screen.
    EXPECT_EQ(Localization::GetString("TITLE"), "[invalid key: TITLE]");
    EXPECT_EQ(Localization::GetString(""), "[invalid key: ]");
    EXPECT_EQ(Localization::GetString("missing key"), "[invalid key: missing key]");
}

TEST_F(LocalizationTest, AnEmptyCellIsTheEmptyText) {
    Table("Key,en,zh-cn\nhello,,你好\n");
    // An empty cell is a present entry: it gives neither the invalid key text nor the text of
    // another language.
    EXPECT_EQ(Localization::GetString("hello"), "");
    Localization::ChangeLanguage("zh-cn");
    EXPECT_EQ(Localization::GetString("hello"), "你好");
}

TEST_F(LocalizationTest, ChangeLanguageLowerCasesStoresAndSwitchesLookups) {
    Table(BILINGUAL);
    // This lookup loads the table, so the change below acts on a loaded one and has to switch
    // lookups without a new load.
    EXPECT_EQ(Localization::GetString("title"), "Title");
    Localization::ChangeLanguage("ZH-CN");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
    EXPECT_EQ(StoredLanguage(), "zh-cn");
    EXPECT_EQ(Localization::GetString("title"), "标题");
}

TEST_F(LocalizationTest, ChangeLanguageToACodeTheTableLacksFallsBackAtTheNextLookup) {
    Table(BILINGUAL);
    Localization::GetString("hello");
    Localization::ChangeLanguage("en-AU");
    EXPECT_EQ(StoredLanguage(), "en-au");  // not checked against the table
    // The lookup repeats the matching of the first choice: en-au has no column, en shares its
    // primary part, and en then replaces en-au as both the current and the stored language.
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
    EXPECT_EQ(Localization::CurrentLanguage(), "en");
    EXPECT_EQ(StoredLanguage(), "en");
}

TEST_F(LocalizationTest, ChangeLanguageBeforeTheLoadOnlyStores) {
    engine::SceneObject* object = engine::SceneObject::Create("Registered");
    // A text must be registered, or the check that nothing is refreshed would hold simply because
    // there was nothing to refresh.
    Localization::AddText(object->AddComponent<services::LocalizedText>());
    ASSERT_EQ(Localization::TextCount(), 1u);
    // Taken after the registration, so that only timers started by the language change can make a
    // difference.
    const size_t timersBefore = engine->timers().PendingCount();
    Localization::ChangeLanguage("EN");
    EXPECT_EQ(Localization::CurrentLanguage(), "en");
    EXPECT_EQ(StoredLanguage(), "en");
    EXPECT_FALSE(Localization::IsLoaded());
    EXPECT_EQ(engine->timers().PendingCount(), timersBefore);  // no text refreshed
    // The stored choice then decides the load.
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    Table(BILINGUAL);
    // The device culture fr-FR would have led to zh-cn, so "Hello" can only come from the stored
    // en.
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
}

TEST_F(LocalizationTest, AnEmptyLanguageCodeIsStoredAndFallsBackLikeAnyOther) {
    Table(BILINGUAL);
    EXPECT_EQ(Localization::GetString("title"), "Title");
    // An empty code is a choice and not the lack of one. The device culture gave "Title" above,
    // and it would do so again if the empty code were read as nothing stored.
    Localization::ChangeLanguage("");
    EXPECT_EQ(Localization::CurrentLanguage(), "");
    EXPECT_EQ(StoredLanguage(), "");
    // No code of the table has an empty primary part: the fallback is zh-cn.
    EXPECT_EQ(Localization::GetString("title"), "标题");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
}

TEST_F(LocalizationTest, WithoutAnActiveAssetLoaderThereIsNoTableAndTheNextLookupTriesAgain) {
    EXPECT_EQ(Localization::GetString("hello"), "[invalid key: hello]");
    // An attempt without a loader does not count as the load, and it stores no language either.
    // That is what lets a later lookup try again, whereas a load that has begun and failed is
    // final.
    EXPECT_FALSE(Localization::IsLoaded());
    EXPECT_EQ(StoredLanguage(), "<none>");
    Table(BILINGUAL);
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
    EXPECT_TRUE(Localization::IsLoaded());
}

TEST_F(LocalizationTest, AnInactiveAssetLoaderDoesNotCount) {
    Table(BILINGUAL);
    auto* loaderObject = engine::FindObjectOfType<assets::AssetsBehaviour>(true)->sceneObject();
    loaderObject->SetActive(false);
    // The table is published but its loader is inactive, so this lookup must not mark the table as
    // loaded; otherwise the lookup after the reactivation would find nothing.
    EXPECT_EQ(Localization::GetString("hello"), "[invalid key: hello]");
    loaderObject->SetActive(true);
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
}

struct FailureCase {
    const char* name;
    const char* csv;  // null: the bundle holds no table
    const char* type;
    const char* error;
    // The languages whose columns were read completely before the error, in header order.
    std::vector<std::string> languagesLeft;
};

class LoadFailureTest : public LocalizationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, EndsTheLoadThereAndIsNotRetried) {
    const FailureCase& c = GetParam();
    // Something must still be published, so that an asset loader exists and the load really
    // starts. With no loader at all the lookup would return the invalid key text and throw
    // nothing.
    if (c.csv == nullptr) {
        Publish({{"Assets/HotUpdateResources/TextAsset/Other.txt", "TextAsset", "x"}});
    } else {
        Table(c.csv, c.type);
    }
    // Caught by hand because the message is checked too. ADD_FAILURE does not leave the test, so
    // the state below is checked even when nothing was thrown.
    try {
        Localization::GetString("hello");
        ADD_FAILURE() << "the load did not fail";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
    }
    // The load counts as done although it failed, so later lookups work with what was read and do
    // not throw the same error again.
    EXPECT_TRUE(Localization::IsLoaded());
    EXPECT_EQ(Localization::Languages(), c.languagesLeft);
    // The code is still en-us and not en, because the fallback belongs to the lookup and the load
    // threw before it was reached.
    EXPECT_EQ(Localization::CurrentLanguage(), "en-us");  // set before the file was read
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LoadFailureTest,
    ::testing::Values(
        FailureCase{"MissingTable", nullptr, "TextAsset", "Localization.csv could not be loaded", {}},
        FailureCase{"AssetOfAnotherKind",
                    "{\"objects\":[]}",
                    "SceneAsset",
                    "Localization.csv could not be loaded",
                    {}},
        FailureCase{"EmptyFile", "", "TextAsset", "Localization.csv is empty", {}},
        FailureCase{"OnlyLineBreaks", "\r\n\n", "TextAsset", "Localization.csv is empty", {}},
        FailureCase{"LanguageTwiceInHeader",
                    "Key,en,fr,EN\nhello,a,b,c\n",
                    "TextAsset",
                    "the language en appears twice in the header",
                    {"en", "fr"}},
        FailureCase{"KeyTwiceInALanguage",
                    "Key,en,fr\nhello,a,b\nhello,c,d\n",
                    "TextAsset",
                    "the key hello appears twice (language en)",
                    {}},
        FailureCase{"ShortEntryLine",
                    "Key,en,fr,de\nhello,a,b,c\nbye,d,e\n",
                    "TextAsset",
                    "line 3 has 3 cells, the header has 4",
                    {"en", "fr"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizationTest, AfterAFailedLoadTheLanguagesReadStayAndOthersFallBack) {
    ::setenv("LANG", "de_DE.UTF-8", 1);
    // The second entry has three cells under a header of four. Since de is the last column, zh-cn
    // and en are complete before the load fails.
    Table("Key,zh-cn,en,de\nhello,你好,Hello,Hallo\nbye,再见,Bye\n");
    EXPECT_THROW(Localization::GetString("hello"), std::runtime_error);
    // No second load: de was not reached, so the lookup falls back to zh-cn.
    EXPECT_EQ(Localization::GetString("bye"), "再见");
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");
    // The languages that were read can still be chosen after the failure.
    Localization::ChangeLanguage("en");
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
}

TEST_F(LocalizationTest, ALanguageWithNoFallbackInTheTableIsAnError) {
    Table("Key,fr,de\nhello,Bonjour,Hallo\n");
    // The device language has no match here and the fallback zh-cn has no column either.
    // std::out_of_range is not a std::runtime_error, so this failure can be told apart from a
    // failed load.
    EXPECT_THROW(Localization::GetString("hello"), std::out_of_range);
    EXPECT_EQ(Localization::CurrentLanguage(), "zh-cn");  // the fallback was chosen and stored
    EXPECT_EQ(StoredLanguage(), "zh-cn");
    // The load itself succeeded, so choosing a code that the table has is enough to make lookups
    // work again.
    Localization::ChangeLanguage("de");
    EXPECT_EQ(Localization::GetString("hello"), "Hallo");
}

TEST_F(LocalizationTest, TheTableIsLoadedOnce) {
    Table(BILINGUAL);
    // The lookup has to come before the second table is published, because the table is read at
    // the first lookup and not when it is published.
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
    // Another table published later is not read: the process keeps the first.
    Publish({{services::test::TABLE_PATH, "TextAsset", "Key,en\nhello,Changed\n"}});
    EXPECT_EQ(Localization::GetString("hello"), "Hello");
}

}  // namespace

}  // namespace rovane::services
