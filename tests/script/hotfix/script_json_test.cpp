// JSON for the game's scripts after the set-up: the protected value types and
// the plain float through the JSON registrations (written as strings, read
// back by their rules), script classes and structs with nested lists, arrays,
// dictionaries and protected fields round-tripped, errors that name the
// member, and protected values that never sit in memory as their plain bytes.
#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "base/format.h"
#include "script/hotfix/register_json_helper.h"
#include "script/json/json_mapper.h"
#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/script/hotfix/hotfix_fixture.h"
#include "tests/support/device_locale.h"

namespace rovane::script {

namespace {

using script::ScriptObject;

// A row drives both directions: the script side builds the value from `plain`, and the text it
// writes is compared with `json`. `kind` picks the type there, so it has to be a name the fixture
// script knows.
struct ProtectedCase {
    const char* kind;
    const char* plain;  // the value, as invariant text
    const char* json;   // what it is written as
};

// Every test here goes through Fixtures.JsonCalls: Call hands the arguments to one of its methods,
// and Text does the same for methods that return a string. The script side therefore converts
// values to and from plain text, and the C++ side compares only strings.
class ScriptJsonTest : public script::test::HotfixTest {
  protected:
    // Each value is written as its JSON and read back from it.
    template <size_t N>
    void ExpectWrittenAndReadBack(const ProtectedCase (&cases)[N]) {
        for (const auto& c : cases) {
            // What is read back below is this actual output, not c.json. A wrong text therefore
            // fails the first check and still shows whether the reader accepts what the writer
            // made.
            const std::string written = Text("ProtectedToJson", {std::string(c.kind), std::string(c.plain)});
            EXPECT_EQ(written, c.json) << c.kind;
            std::string expected = c.plain;
            // The script reports an RChar as its character code, so the row with "A" is written as
            // "A" in quotes but must come back as "65". Taking plain[0] works for single-byte
            // characters only.
            if (std::string(c.kind) == "RChar") expected = std::to_string(static_cast<int>(c.plain[0]));
            EXPECT_EQ(Text("ProtectedFromJson", {std::string(c.kind), written}), expected) << c.kind;
        }
    }

    void SetUp() override { LoadGameWithFixtures(); }

    script::Value Call(const char* method, script::ValueList arguments = {}) {
        return CallScript("Fixtures.JsonCalls", method, std::move(arguments));
    }
    // Use this only for methods that return a string: std::get throws on a value of another type,
    // which ends the test as a failure.
    std::string Text(const char* method, script::ValueList arguments = {}) {
        return std::get<std::string>(Call(method, std::move(arguments)));
    }
};

TEST_F(ScriptJsonTest, ProtectedValuesAreWrittenAsStringsAndReadBack) {
    // Several rows sit where a narrower or signed type would lose the value: 255 and -128 are the
    // ends of their types, 4000000000 is above the largest signed 32-bit integer, and
    // 18000000000000000000 is above the largest signed 64-bit one. The RString row checks that
    // inner quotes are escaped.
    const ProtectedCase cases[] = {
        {"float", "1.5", "\"1.5\""},
        {"RInt", "-5", "\"-5\""},
        {"RBool", "True", "\"True\""},
        {"RBool", "False", "\"False\""},
        {"RByte", "255", "\"255\""},
        {"RLong", "-9000000000", "\"-9000000000\""},
        {"RSByte", "-128", "\"-128\""},
        {"RShort", "-300", "\"-300\""},
        {"RUInt", "4000000000", "\"4000000000\""},
        {"RULong", "18000000000000000000", "\"18000000000000000000\""},
        {"RUShort", "65535", "\"65535\""},
        {"RChar", "A", "\"A\""},
        {"RString", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"RFloat", "0.25", "\"0.25\""},
        {"RDecimal", "12.75", "\"12.75\""},
        {"RDouble", "-0.5", "\"-0.5\""},
    };
    ExpectWrittenAndReadBack(cases);
}

// The tests read the last field differently: as the exact value, as the bare word "error" to ask
// for a failure, or, in the test of error texts, as a fragment the message must contain.
struct ImportCase {
    const char* kind;
    const char* json;
    const char* read;  // the plain value's invariant text, or "error ..." for a failure
};

TEST_F(ScriptJsonTest, ImportersFollowTheirTextRules) {
    // The protected types turn text they cannot parse into their default: "abc" gives an RInt of
    // 0, and "-1" does not fit an RByte and also gives 0. RBool is strict about case, so "true"
    // and "TRUE" are both False. Only the plain float reports an error. The two RString rows keep
    // an empty string and null apart.
    const ImportCase cases[] = {
        {"RBool", "\"true\"", "False"}, {"RBool", "\"TRUE\"", "False"},
        {"RBool", "\"\"", "False"},     {"RChar", "\"ab\"", "0"},
        {"RChar", "\"\"", "0"},         {"RChar", "\"\xC3\xA9\"", "233"},  // é is one character
        {"RDouble", "\"abc\"", "0"},    {"RInt", "\"abc\"", "0"},
        {"RInt", "\" 42 \"", "42"},     {"RInt", "\"99999999999\"", "0"},  // out of range does not parse
        {"RByte", "\"-1\"", "0"},       {"RULong", "\"12x\"", "0"},
        {"RDecimal", "\"not\"", "0"},   {"RString", "\"\"", ""},
        {"RString", "null", "<null>"},  {"float", "\"abc\"", "error"},
        {"float", "\"2.5\"", "2.5"},    {"float", "2.5", "2.5"},  // a JSON number still reads as a float
    };
    for (const auto& c : cases) {
        const std::string read = Text("ProtectedFromJson", {std::string(c.kind), std::string(c.json)});
        // The marker is matched as a whole word, so a row cannot ask for a particular message
        // here; such a row checks only the "error " prefix and that the type is named.
        if (std::string(c.read) == "error") {
            EXPECT_EQ(read.rfind("error ", 0), 0u) << c.kind << " " << c.json << " gave " << read;
            EXPECT_NE(read.find("float"), std::string::npos) << read;
        } else {
            EXPECT_EQ(read, c.read) << c.kind << " " << c.json;
        }
    }
}

// A JSON number reads into a protected number type as its text would.
TEST_F(ScriptJsonTest, ProtectedNumberTypesAlsoReadJsonNumbers) {
    // These are the unquoted counterparts of the string rows. 99999999999 is too large for an RInt
    // and 1.5 is no integer, so both become 0 and not a truncated or rounded number, while -2.5e3
    // is accepted by RDouble and comes back as -2500.
    const ImportCase cases[] = {
        {"RInt", "5", "5"},
        {"RInt", "-2147483648", "-2147483648"},
        {"RInt", "99999999999", "0"},
        {"RInt", "1.5", "0"},  // as their texts: out of range, not an integer
        {"RByte", "255", "255"},
        {"RSByte", "-128", "-128"},
        {"RShort", "-300", "-300"},
        {"RUShort", "65535", "65535"},
        {"RUInt", "4000000000", "4000000000"},
        {"RLong", "-9000000000", "-9000000000"},
        {"RULong", "18000000000000000000", "18000000000000000000"},
        {"RFloat", "0.25", "0.25"},
        {"RDouble", "-2.5e3", "-2500"},
        {"RDecimal", "12.75", "12.75"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text("ProtectedFromJson", {std::string(c.kind), std::string(c.json)}), c.read)
            << c.kind << " " << c.json;
    }
    // Other kinds of JSON value are still no protected number.
    EXPECT_NE(Text("ProtectedFromJson", {std::string("RInt"), std::string("true")}).find("error "),
              std::string::npos);
}

// Values are held as bits because comparing them as numbers would miss differences: -0.0 equals
// 0.0, and NaN does not equal itself. A float fills the low 32 bits and leaves the upper half
// zero.
struct BitsCase {
    const char* kind;
    uint64_t bits;
    const char* json;  // what it is written as
};

// Each value is written as the shortest text that reads back to its bits,
// whatever the value: fixed cases, then 2,000 random values of each kind.
TEST_F(ScriptJsonTest, FloatsAndDoublesAreWrittenShortestAndReadBackToTheSameBits) {
    auto floatBits = [](float value) { return static_cast<uint64_t>(std::bit_cast<uint32_t>(value)); };
    auto doubleBits = [](double value) { return std::bit_cast<uint64_t>(value); };
    // Sends the bits as a signed 64-bit integer, a cast that keeps the pattern, and gets back one
    // string: the JSON, a bar, and the bits read again from that JSON, in decimal. The split is at
    // the last bar, since the number after it can hold none.
    auto roundTrip = [this](const char* kind, uint64_t bits) {
        const std::string result = Text("BitsRoundTrip", {std::string(kind), static_cast<int64_t>(bits)});
        const size_t bar = result.rfind('|');
        return std::pair(result.substr(0, bar), std::stoull(result.substr(bar + 1)));
    };
    // The fixed rows cover the edges: the largest finite float, the smallest subnormal of each
    // width (1e-45 and 5e-324), both infinities and negative zero. The number 293.519226 needs
    // fewer digits as a float, 293.51923, than as a double. Plain double is written without
    // quotes, unlike the float and the protected types.
    const BitsCase cases[] = {
        {"float", floatBits(293.519226f), "\"293.51923\""},
        {"RFloat", floatBits(293.519226f), "\"293.51923\""},
        {"float", floatBits(0.1f), "\"0.1\""},
        {"RFloat", floatBits(-1.5f), "\"-1.5\""},
        {"RFloat", floatBits(-0.0f), "\"-0\""},
        {"RFloat", floatBits(3.4028235e38f), "\"3.4028235e+38\""},
        {"RFloat", floatBits(1e-45f), "\"1e-45\""},
        {"RFloat", floatBits(std::numeric_limits<float>::infinity()), "\"Infinity\""},
        {"RDouble", doubleBits(293.519226), "\"293.519226\""},
        {"RDouble", doubleBits(0.1 + 0.2), "\"0.30000000000000004\""},
        {"RDouble", doubleBits(-0.0), "\"-0\""},
        {"RDouble", doubleBits(5e-324), "\"5e-324\""},
        {"RDouble", doubleBits(-std::numeric_limits<double>::infinity()), "\"-Infinity\""},
        {"double", doubleBits(293.519226), "293.519226"},
        {"double", doubleBits(0.1 + 0.2), "0.30000000000000004"},
    };
    for (const BitsCase& c : cases) {
        auto [json, back] = roundTrip(c.kind, c.bits);
        EXPECT_EQ(json, c.json) << c.kind;
        EXPECT_EQ(back, c.bits) << c.kind << " " << json;
    }

    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937_64 random(20270103);
    // Failed round trips are counted and checked once after the loops, so that a broken conversion
    // gives one failure and not thousands.
    int changed = 0;
    for (const char* kind : {"float", "RFloat", "double", "RDouble"}) {
        // True for "float" by its first letter and for "RFloat" by its second; "double" and
        // "RDouble" match neither. A new kind in the list above must fit this test or be given one
        // of its own.
        const bool single = kind[0] == 'f' || kind[1] == 'F';
        for (int i = 0; i < 2000; ++i) {
            // Half random bit patterns (any magnitude), half values a game holds.
            uint64_t bits;
            if (i % 2 == 0) {
                bits = single ? random() & 0xFFFFFFFFu : random();
            } else {
                const double value = std::uniform_real_distribution<double>(-10000, 10000)(random);
                // For the single kinds the value is narrowed first, so the bits are those of the
                // nearest float and the test never expects digits a float cannot hold.
                bits = single ? floatBits(static_cast<float>(value)) : doubleBits(value);
            }
            const bool finite = single ? std::isfinite(std::bit_cast<float>(static_cast<uint32_t>(bits)))
                                       : std::isfinite(std::bit_cast<double>(bits));
            // Infinities are skipped here as well, so somewhat fewer than 2,000 values of each
            // kind are really tried; the fixed rows above hold the infinities.
            if (!finite) continue;  // NaN has many bit patterns, one text
            auto [json, back] = roundTrip(kind, bits);
            if (back != bits) ++changed;
            // Only the protected kinds have their text compared, with base::ToText as the measure
            // of the shortest form. The plain kinds are checked by their bits alone in this loop.
            if (kind[0] == 'R') {
                const std::string shortest =
                    single ? base::ToText(std::bit_cast<float>(static_cast<uint32_t>(bits)))
                           : base::ToText(std::bit_cast<double>(bits));
                EXPECT_EQ(json, "\"" + shortest + "\"") << kind;
            }
        }
    }
    EXPECT_EQ(changed, 0);
}

// Run in a child process under each device locale (below).
TEST_F(ScriptJsonTest, DISABLED_NumbersReadAndWriteTheSameUnderTheDeviceLocale) {
    // The parent test sets up the expected culture, so running this test by itself stops here. The
    // next check makes sure the script runtime really took that culture on; without it the rest
    // could pass under a locale that uses the point anyway and prove nothing.
    ASSERT_FALSE(rovane::test_support::ExpectedCulture().empty());
    ASSERT_EQ(Text("CultureName"), rovane::test_support::ExpectedCulture());
    const ProtectedCase cases[] = {
        {"float", "-1.5", "\"-1.5\""},
        {"RFloat", "1234.5", "\"1234.5\""},
        {"RDouble", "-0.125", "\"-0.125\""},
        {"RDecimal", "12.75", "\"12.75\""},
        {"RInt", "-5", "\"-5\""},
    };
    ExpectWrittenAndReadBack(cases);
    // Text written with a point means the same number on every device.
    for (const char* kind : {"float", "RFloat", "RDouble", "RDecimal"}) {
        // In a culture that writes a decimal comma, a culture-aware parser may take the point for
        // a digit separator and read 15, or fail. The expected 1.5 shows that the culture plays no
        // part.
        EXPECT_EQ(Text("ProtectedFromJson", {std::string(kind), std::string("\"1.5\"")}), "1.5") << kind;
    }
    EXPECT_EQ(base::Format("{0:f2} {1}", 1.5, 2.25f), "1.50 2.25");
    // Log lines show vectors the same way on every device.
    EXPECT_EQ(Text("VectorTexts"), "(1.5, -2.0) (0.2, 2.0, -3.5) (0.0, 0.0, 0.5, 1.0)");
}

// A plain TEST, because the parent only starts the children and needs no game loaded. The child is
// chosen by the full test name in the string, which must be changed together with the test's own
// name.
TEST(ScriptJsonLocaleTest, NumbersReadAndWriteTheSameUnderEachDeviceLocale) {
    for (const rovane::test_support::DeviceLocale& locale : rovane::test_support::CommaLocales()) {
        EXPECT_TRUE(rovane::test_support::PassesUnderLocale(
            "ScriptJsonTest.DISABLED_NumbersReadAndWriteTheSameUnderTheDeviceLocale", locale));
    }
}

// A mapping failure reaches the script as its own text, without the native
// type that carried it.
TEST_F(ScriptJsonTest, ErrorsReachScriptsWithoutNativeTypeNames) {
    // One row for each way to fail: a well-formed value of the wrong kind, an importer that
    // refuses its text, and text that is not JSON at all.
    const ImportCase cases[] = {
        {"RInt", "true", "expected an object for Rovane.Core.RInt"},
        {"float", "\"abc\"", "the importer for float failed"},
        {"RDouble", "{", "malformed JSON"},
    };
    for (const auto& c : cases) {
        const std::string read = Text("ProtectedFromJson", {std::string(c.kind), std::string(c.json)});
        EXPECT_EQ(read.rfind("error ", 0), 0u) << read;
        EXPECT_NE(read.find(c.read), std::string::npos) << read;
        // A double colon would betray a qualified C++ type name in the text the script sees.
        EXPECT_EQ(read.find("::"), std::string::npos) << read;
    }
}

// The same rules seen from native code, with no script call between. They still depend on the
// fixture's set-up, which makes the registrations: the float is written in quotes only because of
// its registered exporter.
TEST_F(ScriptJsonTest, ThePlainFloatIsAnErrorFromTextThatIsNoNumber) {
    script::JsonMapper& mapper = script::JsonMapper::Global();
    EXPECT_EQ(mapper.ToJson(1.5f), "\"1.5\"");
    EXPECT_EQ(mapper.ToObject<float>("\"0.75\""), 0.75f);
    try {
        mapper.ToObject<float>("\"abc\"");
        ADD_FAILURE() << "no error";
    } catch (const script::JsonException& error) {
        EXPECT_NE(std::string(error.what()).find("the importer for float failed"), std::string::npos)
            << error.what();
    }
}

TEST_F(ScriptJsonTest, TheRegistrationsAreMadeOnceInTableOrderAndReused) {
    const auto& first = script::RegisterJsonHelper::Registrations();
    std::vector<std::string> keys;
    for (const auto& registration : first) keys.push_back(registration.typeKey);
    // The order is compared as well as the content, so a type added to the table has to be added
    // here at the same place.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"float", "Rovane.Core.RInt", "Rovane.Core.RBool", "Rovane.Core.RByte",
                                        "Rovane.Core.RLong", "Rovane.Core.RSByte", "Rovane.Core.RShort",
                                        "Rovane.Core.RUInt", "Rovane.Core.RULong", "Rovane.Core.RUShort",
                                        "Rovane.Core.RChar", "Rovane.Core.RString", "Rovane.Core.RFloat",
                                        "Rovane.Core.RDecimal", "Rovane.Core.RDouble"}));
    init->Load();  // a second set-up
    const auto& second = script::RegisterJsonHelper::Registrations();
    // Equal addresses show that the second Load returned the same table, and the next line that
    // its entries were not rebuilt or moved within it. Comparing contents would not tell a rebuilt
    // table from a reused one.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(&first[1].importer, &second[1].importer);
    // The fixture assembly is loaded again after the second Load, before Text can call into it.
    // The write that follows shows that the registrations kept from the first set-up still serve.
    Init::appdomain->LoadAssembly(rovane::test_support::ReadManaged("ScriptFixtures.dll"));
    EXPECT_EQ(Text("ProtectedToJson", {std::string("RInt"), std::string("-5")}), "\"-5\"");
}

TEST_F(ScriptJsonTest, AScriptClassWithNestedListsAndProtectedFieldsRoundTrips) {
    // One record mixes the forms: protected fields and plain floats are quoted, as in
    // "drift":"1.5", while plain integers, doubles and the enum are bare, as in "hp":3 and
    // "difficulty":5. The comparison is on the whole text, so the order of the members counts too.
    const std::string json = Text("LevelJson");
    EXPECT_EQ(
        json,
        "{\"title\":\"Caves "
        "\\\"deep\\\"\",\"score\":\"-5\",\"unlocked\":\"True\",\"secret\":\"s3cr3t\",\"grade\":\"A\","
        "\"big\":\"-9000000000\",\"ratio\":\"0.25\",\"drift\":\"1.5\",\"price\":\"12.75\",\"lives\":\"3\","
        "\"offset\":\"-2\",\"depth\":\"-300\",\"width\":\"640\",\"seed\":\"4000000000\","
        "\"hash\":\"18000000000000000000\","
        "\"enemies\":[{\"name\":\"bat\",\"hp\":3,\"power\":\"7\",\"speed\":\"2.5\"},"
        "{\"name\":\"troll\",\"hp\":40,\"power\":\"-1\",\"speed\":\"0.5\"}],"
        "\"waves\":[[1,2],[],[3]],\"stars\":[1,0,1],\"spawns\":{\"north\":{\"x\":1,\"y\":-2},\"south\":{"
        "\"x\":0,\"y\":9}},"
        "\"start\":{\"x\":4,\"y\":5},\"difficulty\":5,\"mark\":\"\xC3\xA9\",\"cost\":3.5,\"weight\":0.001,"
        "\"extra\":\"more\","
        "\"version\":3,\"Bonus\":21,\"Doubled\":42}");
    EXPECT_EQ(Text("RoundTrip", {json}), json);
    // Describe reports the values the script really holds after reading. The round trip alone
    // would miss a mistake that reading and writing share. Here the grade "A" shows as 65, the
    // waves [[1,2],[],[3]] as 1+2//3, and the difficulty 5 as Hard.
    EXPECT_EQ(
        Text("Describe", {json}),
        "Caves "
        "\"deep\"|-5|True|s3cr3t|65|-9000000000|0.25|1.5|12.75|3,-2,-300,640,4000000000,18000000000000000000|"
        "bat:3:7:2.5|troll:40:-1:0.5|1+2//3|101|north=1;-2,south=0;9|4;5|Hard|233|3.5|0.001|String more|21 "
        "42 3 11");
}

TEST_F(ScriptJsonTest, MembersTheJsonLacksKeepTheirDefaultsAndUnknownOnesAreIgnored) {
    const std::string described =
        Text("Describe", {std::string("{\"title\":\"t\",\"unknown\":[1,2],\"enemies\":[],\"waves\":[],"
                                      "\"stars\":[],\"spawns\":{},\"Doubled\":99,"
                                      "\"version\":8,\"extra\":null}")});
    // The four numbers at the end show members that are written but not read: the JSON gives
    // Doubled 99 and version 8, yet they stay 0 and 3. Missing numbers are 0, the missing
    // difficulty is Easy, and the explicit null for extra is accepted.
    EXPECT_EQ(described, "t|0|False||0|0|0|0|0|0,0,0,0,0,0||||0;0|Easy|0|0|0|null|0 0 3 11");
}

TEST_F(ScriptJsonTest, AGenericListOfScriptRecordsIsReadAndWritten) {
    // The first record has no power and neither has a speed, yet both members are written for each
    // record, as the quoted "0" of their default.
    EXPECT_EQ(Text("ListOfLevels",
                   {std::string("[{\"name\":\"a\",\"hp\":1},{\"name\":\"b\",\"hp\":2,\"power\":\"9\"}]")}),
              "2 b "
              "[{\"name\":\"a\",\"hp\":1,\"power\":\"0\",\"speed\":\"0\"},{\"name\":\"b\",\"hp\":2,\"power\":"
              "\"9\",\"speed\":\"0\"}]");
}

// `message` is searched for within the error, so a row may give only the part that matters. "no
// error" is the text the script returns when the read succeeds.
struct MismatchCase {
    const char* json;
    const char* message;
};

TEST_F(ScriptJsonTest, ATypeMismatchNamesTheMember) {
    // Paths count from zero, so the second enemy is $.enemies[1]. Reading goes on past a protected
    // value that does not parse: in the row with drift "x" and mark "xy" the error is about mark.
    // The plain float speed, in contrast, fails at once. Enums are read from their numbers only,
    // so "Hard" is refused.
    const MismatchCase cases[] = {
        {"{\"enemies\":[{\"name\":\"a\"},{\"hp\":\"many\"}]}",
         "at $.enemies[1].hp: expected an integer, found a string for Fixtures.Enemy.hp (System.Int32)"},
        {"{\"title\":7}",
         "at $.title: expected a string, found an integer for Fixtures.Level.title (System.String)"},
        {"{\"waves\":[[1],[\"x\"]]}", "at $.waves[1][0]: expected an integer, found a string"},
        {"{\"stars\":{\"a\":1}}",
         "at $.stars: expected an array for System.Int32[], found an object for Fixtures.Level.stars "
         "(System.Int32[])"},
        {"{\"start\":[1]}",
         "at $.start: expected an object for Fixtures.Position, found an array for Fixtures.Level.start "
         "(Fixtures.Position)"},
        {"{\"lives\":\"300\"}", "no error"},  // a protected value that does not parse is 0, not an error
        {"{\"drift\":\"x\",\"mark\":\"xy\"}",
         "at $.mark: expected one character, found \"xy\" for Fixtures.Level.mark (System.Char)"},
        {"{\"enemies\":[{\"speed\":\"fast\"}]}", "at $.enemies[0].speed: the importer for float failed"},
        {"{\"difficulty\":\"Hard\"}",
         "at $.difficulty: expected an integer, found a string for Fixtures.Level.difficulty "
         "(Fixtures.Difficulty)"},
        {"[1]", "expected an object for Fixtures.Level, found an array"},
        {"{\"title\":", "malformed JSON"},
    };
    for (const auto& c : cases) {
        const std::string error = Text("ReadError", {std::string(c.json)});
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n  gave " << error;
    }
}

TEST_F(ScriptJsonTest, NativeCodeMapsScriptObjectsByTheirTypeKey) {
    // MakeLevel has to build the same level that LevelJson writes, since the two texts are
    // compared below.
    ScriptObject level = std::get<ScriptObject>(Call("MakeLevel"));
    script::JsonMapper& mapper = script::JsonMapper::Global();
    // Native code chooses the domain whose types the keys name.
    script::detail::DomainScope scope(Init::appdomain->Native());
    const std::string json = mapper.ToJsonValue("Fixtures.Level", level);
    EXPECT_EQ(json, Text("LevelJson"));
    std::any back = mapper.ToObjectValue("Fixtures.Level", json);
    // The pointer form of any_cast gives null for a wrong type, so the test stops here with a
    // clear failure; the value form on the next line would throw instead.
    ASSERT_NE(std::any_cast<ScriptObject>(&back), nullptr);
    EXPECT_EQ(std::any_cast<ScriptObject>(back).Type().FullName(), "Fixtures.Level");
    EXPECT_EQ(mapper.ToJsonValue("Fixtures.Level", back), json);
    try {
        mapper.ToObjectValue("Fixtures.Missing", "{}");
        ADD_FAILURE() << "no error";
    } catch (const script::JsonException& error) {
        EXPECT_EQ(std::string(error.what()), "no JSON mapping for type Fixtures.Missing");
    }
}

// A record is made by its own constructor: what it throws is what the reader gets.
TEST_F(ScriptJsonTest, AThrowingConstructorEndsTheRead) {
    script::JsonMapper& mapper = script::JsonMapper::Global();
    script::detail::DomainScope scope(Init::appdomain->Native());
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second one with the constructor's entry made
        try {
            // The error must arrive as the script's own exception, with its type and message, and
            // not wrapped in a JsonException as mapping errors are. An exception of another type
            // would pass the catch below and fail the test.
            mapper.ToObjectValue("Fixtures.Unmakeable", R"({"value": 1})");
            ADD_FAILURE() << "no error";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
            EXPECT_EQ(error.Message(), "no such record");
        }
    }
}

// An exporter registered while a walk goes on serves the rest of that walk.
TEST_F(ScriptJsonTest, ARegistrationMadeDuringAWalkServesTheRestOfIt) {
    ScriptObject level = std::get<ScriptObject>(Call("MakeLevel"));
    script::JsonMapper& mapper = script::JsonMapper::Global();
    script::detail::DomainScope scope(Init::appdomain->Native());
    // Both elements are the same object, so any difference between the two halves of the output
    // can come only from the registration made during the walk.
    MonoArray* levels = mono_array_new(Init::appdomain->Native(), mono_object_get_class(level.Get()), 2);
    mono_array_setref(levels, 0, level.Get());
    mono_array_setref(levels, 1, level.Get());
    ScriptObject array = ScriptObject::Wrap(reinterpret_cast<MonoObject*>(levels));
    // Taken before the exporters below are registered, so that it holds the level as the ordinary
    // rules write it.
    const std::string plain = Text("LevelJson");
    // The first level's title teaches the mapper levels.
    mapper.RegisterExporter("string", [&mapper](const std::any& value, script::JsonWriter& writer) {
        // The string itself is written unchanged, so the first level's text stays equal to
        // `plain`. That level is already being written member by member when its title registers
        // the new exporter, so it is finished the old way; the second is looked up afterwards and
        // becomes "taught".
        writer.Write(std::any_cast<std::string>(value));
        mapper.RegisterExporter("Fixtures.Level",
                                [](const std::any&, script::JsonWriter& writer) { writer.Write("taught"); });
    });
    EXPECT_EQ(mapper.ToJsonValue("Fixtures.Level[]", array), "[" + plain + ",\"taught\"]");
}

// Every occurrence of `pattern` in the `size` bytes at `start`.
size_t Occurrences(const void* start, size_t size, const std::string& pattern) {
    const char* begin = static_cast<const char*>(start);
    const char* end = begin + size;
    size_t found = 0;
    // The search resumes one byte after the start of each match, not after its end, so overlapping
    // matches count too: "aa" is found twice in "aaa". The pattern must not be empty.
    for (const char* at = begin; (at = std::search(at, end, pattern.begin(), pattern.end())) != end; ++at)
        ++found;
    return found;
}

// Gives the value's bytes in the machine's own order, which is how an unprotected field would hold
// them.
template <typename V>
std::string Bytes(V value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

TEST_F(ScriptJsonTest, AProtectedValueIsNotInMemoryAsItsPlainBytes) {
    std::mt19937_64 random(std::random_device{}());
    // Values whose bytes all differ, so that no key could leave one in place by chance.
    const int32_t coins = static_cast<int32_t>(0x5A3C9E17u ^ static_cast<uint32_t>(random() & 0x00F0F0F0u));
    // The mask changes only the high half of every second byte. The low halves stay B, C, D, E, F,
    // 0, 1 and 2, all different, so no two bytes can become equal whatever the random number is.
    // The coins keep A, C, E and 7 in the same way.
    const int64_t gems = static_cast<int64_t>(0x1B2C3D4E5F607182ull ^ (random() & 0x00F000F000F000F0ull));
    const std::string code = "Vault-" + std::to_string(random() % 1000000);

    ScriptObject vault = std::get<ScriptObject>(Call("MakeVault", {coins, gems, code}));
    // The coins appear twice because the vault holds them in a plain field and in a protected one.
    // That is why the scan below must find their bytes exactly once.
    EXPECT_EQ(Text("VaultText", {vault}),
              std::to_string(coins) + " " + std::to_string(coins) + " " + std::to_string(gems) + " " + code);
    MonoObject* object = vault.Get();
    const size_t size = mono_object_get_size(object);
    // The plain field next to them shows that the scan finds what is there.
    EXPECT_EQ(Occurrences(object, size, Bytes(coins)), 1u);
    EXPECT_EQ(Occurrences(object, size, Bytes(gems)), 0u);

    // The string's characters live in an array of their own.
    MonoClass* klass = mono_object_get_class(object);
    MonoClassField* codeField = mono_class_get_field_from_name(klass, "code");
    // Returns the field's value as an object, boxed if it is a value type, so that its class and
    // its inner field can be looked up in the same way in either case.
    MonoObject* codeValue = mono_field_get_value_object(mono_object_get_domain(object), codeField, object);
    // The lookup goes by the field's name in the script type, so renaming that field there means
    // changing it here.
    MonoClassField* masked = mono_class_get_field_from_name(mono_object_get_class(codeValue), "_masked");
    MonoObject* characters = nullptr;
    mono_field_get_value(codeValue, masked, &characters);
    ASSERT_NE(characters, nullptr);
    std::string utf16;
    // Builds the little-endian UTF-16 form, in which each ASCII character is followed by a zero
    // byte: "V" becomes 56 00 in hexadecimal. The code is ASCII only, so this is exact. The array
    // is searched for this form and for the single-byte one.
    for (char c : code) utf16 += std::string{c, '\0'};
    EXPECT_EQ(Occurrences(characters, mono_object_get_size(characters), utf16), 0u);
    EXPECT_EQ(Occurrences(characters, mono_object_get_size(characters), code), 0u);

    // Two values of the same number differ in memory: each has its own key.
    ScriptObject again = std::get<ScriptObject>(Call("MakeVault", {coins, gems, code}));
    MonoClassField* coinsField = mono_class_get_field_from_name(klass, "coins");
    // mono_field_get_value copies the whole of a value type into the buffer, so the field must fit
    // in these eight bytes. Both start at zero, so bytes it leaves untouched cannot make the two
    // differ.
    uint64_t first = 0;
    uint64_t second = 0;
    mono_field_get_value(object, coinsField, &first);
    mono_field_get_value(again.Get(), coinsField, &second);
    EXPECT_NE(first, second);
}

TEST_F(ScriptJsonTest, TheProtectedTypesBehaveAsTheirPlainTypes) {
    // All results come back in one string, so their order in the script method is part of the
    // expectation. 7000000000 does not fit 32 bits and shows that the wider type keeps it, and
    // 8.10 keeps its last zero, as a decimal does.
    EXPECT_EQ(Text("Arithmetic", {int32_t{7}, int32_t{2}}),
              "13;14;7000000000;False;False;10.5;2.5;8.10;n=7;b;28;263;False;True;1");
}

}  // namespace

}  // namespace rovane::script
