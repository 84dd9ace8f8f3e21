/*
 * Checks how JsonMapper turns C++ values into JSON text and back. Values are reached either by C++
 * type (ToJson, ToObject) or by a type key with the value in a std::any (ToJsonValue,
 * ToObjectValue). Record descriptions, registered exporters and importers, and a type provider
 * extend the built-in handling, and the tests pin which of them wins. Registrations change the
 * mapper they are made on, so the tests build a local mapper, apart from the last one, which uses
 * the shared global instance.
 */
#include "script/json/json_mapper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/json/json_record.h"

namespace rovane::script {

namespace {

using script::Json;
using script::JsonException;
using script::JsonMapper;
using script::JsonRecord;
using script::JsonSourceKind;
using script::JsonWriter;

// The values start at 1, so the JSON number is the enumerator's value and not its position: Second
// is written as 2.
enum class Kind { First = 1, Second = 2 };

struct Vec {
    float x = 0;
    float y = 0;
    // Comparison is exact, also for floats, so a round trip passes only if the text restores the
    // same float.
    bool operator==(const Vec&) const = default;
};

struct Item {
    std::string name;
    int32_t count = 0;
    std::optional<std::string> note;
    std::vector<Vec> path;
    std::map<std::string, int64_t> tags;
    Kind kind = Kind::First;
    bool operator==(const Item&) const = default;
};

// The order of the Field calls is the property order that the expected texts spell out. The record
// names also serve as type keys, as in ToJsonValue("Vec", ...), so renaming one here breaks the
// keyed lookups below.
void Describe(JsonMapper& mapper) {
    JsonRecord<Vec>("Vec").Field("x", &Vec::x).Field("y", &Vec::y).Register(mapper);
    JsonRecord<Item>("Item")
        .Field("name", &Item::name)
        .Field("count", &Item::count)
        .Field("note", &Item::note)
        .Field("path", &Item::path)
        .Field("tags", &Item::tags)
        .Field("kind", &Item::kind)
        .Register(mapper);
}

// Compares the text literally, so property order, spacing and number format all count, then reads
// the same text back. T needs operator== for the second check.
template <typename T>
void ExpectRoundTrip(JsonMapper& mapper, const T& value, const std::string& json) {
    EXPECT_EQ(mapper.ToJson(value), json);
    EXPECT_EQ(mapper.ToObject<T>(json), value) << json;
}

TEST(JsonMapperTest, PlainTypesHaveTheirNaturalJsonForm) {
    JsonMapper mapper;
    ExpectRoundTrip(mapper, true, "true");
    ExpectRoundTrip(mapper, int32_t{-5}, "-5");
    // Neither this value's neighbours nor the uint64 maximum below can be told apart in a double,
    // so both lines hold only if integers stay integers all the way.
    ExpectRoundTrip(mapper, std::numeric_limits<int64_t>::min(), "-9223372036854775808");
    ExpectRoundTrip(mapper, std::numeric_limits<uint64_t>::max(), "18446744073709551615");
    ExpectRoundTrip(mapper, uint8_t{255}, "255");
    // Widened to double, 0.1f is about 0.100000001, so this text requires formatting at float
    // precision.
    ExpectRoundTrip(mapper, 0.1f, "0.1");
    ExpectRoundTrip(mapper, -2.5, "-2.5");
    // A char is a one-character string, while uint8_t above is a number, although both are one
    // byte wide.
    ExpectRoundTrip(mapper, 'q', "\"q\"");
    ExpectRoundTrip(mapper, std::string("tab\t \"quote\" 中文"), "\"tab\\t \\\"quote\\\" 中文\"");
    ExpectRoundTrip(mapper, std::vector<int>{3, 1, 2}, "[3,1,2]");
    // std::vector<bool> yields proxy objects instead of bool references, so element code written
    // for ordinary vectors may not fit it.
    ExpectRoundTrip(mapper, std::vector<bool>{true, false}, "[true,false]");
    ExpectRoundTrip(mapper, std::optional<int>(), "null");
    ExpectRoundTrip(mapper, std::optional<int>(7), "7");
    ExpectRoundTrip(mapper, std::vector<std::optional<std::string>>{"a", std::nullopt}, "[\"a\",null]");
    // std::map iterates in key order, so "a" comes out first although "b" is listed first.
    ExpectRoundTrip(mapper, std::map<std::string, std::vector<int>>{{"b", {1}}, {"a", {}}},
                    R"({"a":[],"b":[1]})");
    // JSON property names are strings, so integer keys are quoted when written and parsed back
    // when read.
    ExpectRoundTrip(mapper, std::map<int, std::string>{{-1, "m"}, {2, "p"}}, R"({"-1":"m","2":"p"})");
    ExpectRoundTrip(mapper, Kind::Second, "2");
    ExpectRoundTrip(mapper, Json::parse(R"({"k":[1,{"z":null}]})"), R"({"k":[1,{"z":null}]})");
    // A single entry keeps the expected text stable, because the iteration order of an
    // unordered_map is unspecified.
    std::unordered_map<std::string, int> unordered{{"only", 1}};
    ExpectRoundTrip(mapper, unordered, R"({"only":1})");
}

TEST(JsonMapperTest, RecordsWriteFieldsInDeclaredOrderAndReadBack) {
    JsonMapper mapper;
    Describe(mapper);
    Item item{"sword", 3, std::nullopt, {{1.5f, -2}, {0.1f, 0}}, {{"rare", 1}}, Kind::Second};
    // An empty optional is written as null and not left out, and whole floats keep a fraction (-2
    // becomes -2.0) while the integer count does not.
    ExpectRoundTrip(mapper, item,
                    R"({"name":"sword","count":3,"note":null,"path":[{"x":1.5,"y":-2.0},{"x":0.1,"y":0.0}],)"
                    R"("tags":{"rare":1},"kind":2})");
    // The key of a list is composed from the key of its element, here the name given in Describe.
    EXPECT_EQ(mapper.TypeKey<std::vector<Item>>(), "list<Item>");
}

TEST(JsonMapperTest, ReadingIgnoresUnknownPropertiesAndKeepsDefaultsForMissingOnes) {
    JsonMapper mapper;
    Describe(mapper);
    Item item = mapper.ToObject<Item>(R"({"count":9,"unknown":{"deep":[1,2]},"note":"n"})");
    // The absent kind stays at Kind::First from the member initializer, not at 0, and the nested
    // content of "unknown" is skipped whole.
    EXPECT_EQ(item, (Item{"", 9, "n", {}, {}, Kind::First}));
}

TEST(JsonMapperTest, WrongValuesFailWithThePathOfTheValue) {
    JsonMapper mapper;
    Describe(mapper);
    // In a path, $ is the root, .name steps into a property or map entry, and [i] into a
    // zero-based element: $.path[1].x is the x of the second point.
    struct Case {
        const char* json;
        const char* path;
        const char* reason;
    };
    // The texts are compared in full, so rewording a message in the mapper means changing this
    // table. 2147483648 is one above the int32 maximum, which gives a range error and not a type
    // error.
    const Case cases[] = {
        {R"({"count":"3"})", "$.count", "expected an integer, found a string"},
        {R"({"count":2147483648})", "$.count", "2147483648 is out of range for int32"},
        {R"({"count":1.5})", "$.count", "expected an integer, found a number"},
        {R"({"path":[{"x":1},{"x":true}]})", "$.path[1].x", "expected a number, found a boolean"},
        {R"({"tags":{"a":1,"b":[]}})", "$.tags.b", "expected an integer, found an array"},
        {R"({"name":null})", "$.name", "expected a string, found null"},
        {R"([1])", "$", "expected an object for Item, found an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            mapper.ToObject<Item>(c.json);
            // Reached only if nothing was thrown. ADD_FAILURE records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const JsonException& error) {
            EXPECT_EQ(error.Path(), c.path);
            EXPECT_EQ(error.Reason(), c.reason);
        }
    }
    // These inputs lie just outside their targets: 256 is the uint8 maximum plus one, and
    // 9223372036854775808 the int64 maximum plus one. 9.3e18 has no fraction but exceeds about
    // 9.22e18, and 1e39 fits a double but not a float, whose maximum is about 3.4e38.
    EXPECT_THROW(mapper.ToObject<uint8_t>("256"), JsonException);
    EXPECT_THROW(mapper.ToObject<uint32_t>("-1"), JsonException);
    EXPECT_THROW(mapper.ToObject<int64_t>("9223372036854775808"), JsonException);
    EXPECT_THROW(mapper.ToObject<int64_t>("9.3e18"), JsonException);
    EXPECT_THROW(mapper.ToObject<float>("1e39"), JsonException);
    EXPECT_THROW(mapper.ToObject<char>("\"ab\""), JsonException);
    EXPECT_THROW((mapper.ToObject<std::map<int, int>>(R"({"x":1})")), JsonException);
    // A number written with a fraction part is accepted as an integer when that part is zero.
    // Compare 1.5 above, which is refused.
    EXPECT_EQ(mapper.ToObject<int>("2.0"), 2);
    EXPECT_EQ(mapper.ToObject<float>("3"), 3.0f);
}

TEST(JsonMapperTest, MalformedJsonGivesAClearError) {
    JsonMapper mapper;
    // The inputs fail in different ways: no value at all, unclosed or incomplete structure,
    // trailing content ("1 2"), single quotes and invalid UTF-8. 1e400 follows the grammar but
    // overflows a double, and must still be reported under the same prefix.
    const char* cases[] = {"", "{", "[1,]", R"({"a":})", "tru", "1 2", "{'a':1}", "\"\xff\"", "[1e400]"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            mapper.ToObject<Json>(text);
            ADD_FAILURE() << "no error";
        } catch (const JsonException& error) {
            // rfind with position 0 can match only at the start, so this is a prefix check. The
            // next line makes sure that the JSON library's own message prefix does not show
            // through.
            EXPECT_EQ(std::string(error.what()).rfind("malformed JSON", 0), 0u) << error.what();
            EXPECT_EQ(std::string(error.what()).find("[json.exception"), std::string::npos) << error.what();
        }
    }
}

TEST(JsonMapperTest, NestingDeeperThanTheLimitIsRefused) {
    JsonMapper mapper;
    // The brackets balance, so the depth is the only reason to refuse this text.
    std::string deep(JsonWriter::MAX_DEPTH + 10, '[');
    deep += std::string(JsonWriter::MAX_DEPTH + 10, ']');
    EXPECT_THROW(mapper.ToObject<Json>(deep), JsonException);
    // Nesting of 100 has to keep working, which sets a floor for any change of MAX_DEPTH.
    std::string fine(100, '[');
    fine += std::string(100, ']');
    EXPECT_NO_THROW(mapper.ToObject<Json>(fine));
}

TEST(JsonMapperTest, RegisteredExporterAndImporterWinOverTheBuiltInAndTheLastRegistrationWins) {
    JsonMapper mapper;
    Describe(mapper);
    // Exists only to be replaced: if it still ran, the output below would contain "first" instead
    // of "f2".
    mapper.RegisterExporter<float>([](const float& value, JsonWriter& writer) { writer.Write("first"); });
    mapper.RegisterExporter<float>([](const float& value, JsonWriter& writer) {
        // The cast to int drops the decimals that std::to_string prints for a float, giving "f2"
        // and not "f2.000000".
        writer.Write("f" + std::to_string(static_cast<int>(value)));
    });
    // Also meant to be replaced, with 100 as the telltale result. The second importer cuts off the
    // leading letter, so "f4" becomes 4.
    mapper.RegisterImporter<std::string, float>([](const std::string& text) { return 100.0f; });
    mapper.RegisterImporter<std::string, float>(
        [](const std::string& text) { return std::stof(text.substr(1)); });

    // Inside records and lists too, since every value goes through the registry.
    EXPECT_EQ(mapper.ToJson(Vec{2, 3}), R"({"x":"f2","y":"f3"})");
    EXPECT_EQ(mapper.ToJson(std::vector<float>{1}), R"(["f1"])");
    EXPECT_EQ(mapper.ToObject<Vec>(R"({"x":"f4","y":5})"), (Vec{4, 5}));  // a number still reads as built in
    EXPECT_EQ(mapper.ToJson(2.0), "2.0");                                 // double is another type

    mapper.RegisterExporter<Vec>([](const Vec& value, JsonWriter& writer) {
        writer.WriteArrayStart();
        // Writing straight to the writer bypasses the float exporter registered above. That is why
        // the result holds 1.0 and 2.0 and not "f1" and "f2"; only values passed back through the
        // mapper meet the registry.
        writer.Write(value.x);
        writer.Write(value.y);
        writer.WriteArrayEnd();
    });
    EXPECT_EQ(mapper.ToJson(Vec{1, 2}), "[1.0,2.0]");  // wins over the record description
}

TEST(JsonMapperTest, ImportersAreChosenByTheKindOfTheJsonValue) {
    JsonMapper mapper;
    // The first template argument selects the JSON kind that the importer accepts. The length is
    // returned so that "abcd" giving 4 proves this function ran.
    mapper.RegisterImporter<std::string, int32_t>(
        [](const std::string& text) { return static_cast<int32_t>(text.size()); });
    mapper.RegisterImporter<bool, int32_t>([](const bool& flag) { return flag ? 1 : 0; });
    EXPECT_EQ(mapper.ToObject<int32_t>("\"abcd\""), 4);
    EXPECT_EQ(mapper.ToObject<int32_t>("true"), 1);
    // No importer covers numbers yet, so the built-in reading applies. After the Any registration
    // below, the same text gives -1.
    EXPECT_EQ(mapper.ToObject<int32_t>("12"), 12);
    // The untyped form names its target by key, and the std::any it returns has to hold exactly
    // the type behind that key, here int32_t.
    mapper.RegisterImporter(JsonSourceKind::Any, "int32", [](const Json&) { return std::any(int32_t{-1}); });
    EXPECT_EQ(mapper.ToObject<int32_t>("12"), -1);     // Any covers the kinds without their own importer
    EXPECT_EQ(mapper.ToObject<int32_t>("\"ab\""), 2);  // an exact kind stays first
}

TEST(JsonMapperTest, BadRegistrationsAreReported) {
    JsonMapper mapper;
    // An exporter has to write one complete value. This one writes nothing.
    mapper.RegisterExporter<int>([](const int&, JsonWriter&) {});
    EXPECT_THROW(mapper.ToJson(1), JsonException);
    // A list is used because a second value inside an array is legal for the writer. At the top
    // level the writer itself would refuse it, so only here does the mapper have to notice.
    mapper.RegisterExporter<int>([](const int&, JsonWriter& writer) {
        writer.Write(1);
        writer.Write(2);
    });
    EXPECT_THROW(mapper.ToJson(std::vector<int>{1}), JsonException);
    // Leaves its array open, so whatever the enclosing list wrote next would land one level too
    // deep.
    mapper.RegisterExporter<int>([](const int&, JsonWriter& writer) { writer.WriteArrayStart(); });
    EXPECT_THROW(mapper.ToJson(std::vector<int>{1}), JsonException);
    mapper.RegisterImporter(JsonSourceKind::Integer, "int32",
                            [](const Json&) { return std::any(std::string("x")); });
    // The importer promised an int32 but returned a string. The mismatch has to surface as
    // JsonException and not as std::bad_any_cast.
    EXPECT_THROW(mapper.ToObject<int>("1"), JsonException);
    // A failing importer or exporter surfaces as the mapper's error, with the path.
    mapper.RegisterImporter<std::string, float>([](const std::string& text) { return std::stof(text); });
    try {
        // The element 1 is a number and takes the built-in path. Only "abc" reaches the importer,
        // where std::stof throws, so the path names index 1.
        mapper.ToObject<std::vector<float>>(R"([1, "abc"])");
        ADD_FAILURE() << "no error";
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Path(), "$[1]");
        // Only the prefix is compared, since the rest comes from the standard library's exception
        // and its wording varies.
        EXPECT_EQ(error.Reason().rfind("the importer for float failed: ", 0), 0u) << error.Reason();
    }
    mapper.RegisterExporter<double>([](const double&, JsonWriter&) { throw std::runtime_error("no"); });
    EXPECT_THROW(mapper.ToJson(1.0), JsonException);
    // Never described to the mapper, so both directions must fail, even for "{}", which would suit
    // a record with defaults.
    struct Unknown {
        int a = 0;
    };
    EXPECT_THROW(mapper.ToJson(Unknown{}), JsonException);
    EXPECT_THROW(mapper.ToObject<Unknown>("{}"), JsonException);
}

// Stands in for the script runtime: one "script type" whose instances are a
// shared table of points and an owner position.
struct ScriptScore {
    int32_t points = 0;
    Vec owner;
};

// Instances travel in the std::any as shared_ptr<ScriptScore>, and the casts need exactly that
// type. Returning false or nullopt means that the key is not handled here. The counters go up
// before the key is checked, so declined requests count too.
class FakeScriptTypes : public script::IJsonTypeProvider {
  public:
    bool Export(std::string_view typeKey, const std::any& value, JsonWriter& writer,
                JsonMapper& mapper) override {
        ++exports;
        // The key is checked before the first write, so declining leaves the writer untouched.
        if (typeKey != "Game.Score") return false;
        auto score = std::any_cast<std::shared_ptr<ScriptScore>>(value);
        writer.WriteObjectStart();
        writer.WritePropertyName("points");
        // Members go back through the mapper, by key here and by C++ type for owner, so registered
        // exporters apply inside script types as well.
        mapper.ExportValue("int32", score->points, writer);
        writer.WritePropertyName("owner");
        mapper.Export(score->owner, writer);
        writer.WriteObjectEnd();
        return true;
    }
    std::optional<std::any> Import(std::string_view typeKey, const Json& json, JsonMapper& mapper) override {
        ++imports;
        if (typeKey != "Game.Score") return std::nullopt;
        auto score = std::make_shared<ScriptScore>();
        // Json::at throws when the property is missing, so unlike described records this type has
        // no defaults for absent members.
        score->points = std::any_cast<int32_t>(mapper.ImportValue("int32", json.at("points")));
        score->owner = mapper.FromTree<Vec>(json.at("owner"));
        return std::any(score);
    }
    int exports = 0;
    int imports = 0;
};

TEST(JsonMapperTest, ScriptTypesAreMappedThroughTheProvider) {
    JsonMapper mapper;
    Describe(mapper);
    auto provider = std::make_shared<FakeScriptTypes>();
    mapper.SetTypeProvider(provider);
    auto score = std::make_shared<ScriptScore>(ScriptScore{12, {1, 2}});
    std::string json = mapper.ToJsonValue("Game.Score", score);
    EXPECT_EQ(json, R"({"points":12,"owner":{"x":1.0,"y":2.0}})");
    auto back = std::any_cast<std::shared_ptr<ScriptScore>>(mapper.ToObjectValue("Game.Score", json));
    EXPECT_EQ(back->points, 12);
    EXPECT_EQ(back->owner, (Vec{1, 2}));
    // One call in each direction: the nested int32 and Vec were resolved by the mapper without
    // asking the provider again.
    EXPECT_EQ(provider->exports, 1);
    EXPECT_EQ(provider->imports, 1);

    // Registered keys and built-ins never reach the provider.
    EXPECT_EQ(mapper.ToJsonValue("Vec", Vec{3, 4}), R"({"x":3.0,"y":4.0})");
    EXPECT_EQ(std::any_cast<std::string>(mapper.ToObjectValue("string", "\"s\"")), "s");
    EXPECT_EQ(provider->exports, 1);
    // The provider declines this key, which leaves nobody to handle it. The two checks after the
    // import instead use known keys with a std::any of the wrong type.
    EXPECT_THROW(mapper.ToJsonValue("Game.Unknown", 1), JsonException);
    EXPECT_THROW(mapper.ToObjectValue("Game.Unknown", "{}"), JsonException);
    EXPECT_THROW(mapper.ToJsonValue("Vec", std::string("not a Vec")), JsonException);
    EXPECT_THROW(mapper.ToJsonValue("int32", std::string("not an int")), JsonException);

    // Clearing the provider makes its keys unknown again, even though the same value was exported
    // before.
    mapper.SetTypeProvider(nullptr);
    EXPECT_THROW(mapper.ToJsonValue("Game.Score", score), JsonException);
}

TEST(JsonMapperTest, KeyedRegistrationsServeScriptTypesWithoutAProvider) {
    JsonMapper mapper;
    // How a protected value type is taught: written as a string, read from a string.
    mapper.RegisterExporter("Rovane.Core.RInt", [](const std::any& value, JsonWriter& writer) {
        // The std::any holds a plain int32_t; the C++ type does not reveal the script type, so the
        // key alone selects this exporter over the built-in one.
        writer.Write(std::to_string(std::any_cast<int32_t>(value)));
    });
    mapper.RegisterImporter(JsonSourceKind::String, "Rovane.Core.RInt", [](const Json& json) {
        return std::any(static_cast<int32_t>(std::stoi(json.get<std::string>())));
    });
    EXPECT_EQ(mapper.ToJsonValue("Rovane.Core.RInt", int32_t{-5}), "\"-5\"");
    EXPECT_EQ(std::any_cast<int32_t>(mapper.ToObjectValue("Rovane.Core.RInt", "\"-5\"")), -5);
    EXPECT_THROW(mapper.ToObjectValue("Rovane.Core.RInt", "-5"), JsonException);  // only strings are imported
}

// Keeps the handlers so that the test can call them after RegisterRedirections has returned. The
// method names are copied into strings because a string_view does not own its text.
class RecordingSink : public script::IJsonRedirectionSink {
  public:
    void RedirectToJson(std::string_view method, ToJsonHandler handler) override {
        toJsonMethod = method;
        toJson = std::move(handler);
    }
    void RedirectToObject(std::string_view method, ToObjectHandler handler) override {
        toObjectMethod = method;
        toObject = std::move(handler);
    }
    std::string toJsonMethod, toObjectMethod;
    ToJsonHandler toJson;
    ToObjectHandler toObject;
};

TEST(JsonMapperTest, RedirectionsHandTheMapperToTheScriptSide) {
    JsonMapper mapper;
    Describe(mapper);
    // Declared after the mapper, so the stored handlers are destroyed before it.
    RecordingSink sink;
    mapper.RegisterRedirections(sink);
    EXPECT_EQ(sink.toJsonMethod, JsonMapper::TO_JSON_METHOD);
    EXPECT_EQ(sink.toObjectMethod, JsonMapper::TO_OBJECT_METHOD);
    // ASSERT ends the test here if a handler is missing, since the lines below call both.
    ASSERT_TRUE(sink.toJson && sink.toObject);
    EXPECT_EQ(sink.toJson("Vec", Vec{1, 0}), R"({"x":1.0,"y":0.0})");
    // The missing x keeps its default 0, so the handler reads records by the same rules as
    // ToObject.
    EXPECT_EQ(std::any_cast<Vec>(sink.toObject("Vec", R"({"y":7})")), (Vec{0, 7}));
    EXPECT_THROW(sink.toObject("Vec", "{"), JsonException);
}

TEST(JsonMapperTest, GlobalMapperServesTheFreeFunctions) {
    EXPECT_EQ(script::ToJson(std::vector<std::string>{"a"}), R"(["a"])");
    EXPECT_EQ(script::ToObject<std::vector<int>>("[1,2]"), (std::vector<int>{1, 2}));
    // The same address both times means one shared instance. A registration made on it would stay
    // visible to later users in the process, so nothing is registered here.
    EXPECT_EQ(&JsonMapper::Global(), &JsonMapper::Global());
}

}  // namespace

}  // namespace rovane::script
