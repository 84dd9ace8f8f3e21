/*
 * Drives JsonWriter through its streaming calls: containers are opened and closed, each value in
 * an object follows its name, and the finished document is fetched as text or as a Json tree. The
 * writer tracks the open levels, so calls in a wrong order throw JsonException, as does fetching
 * an unfinished result.
 */
#include "script/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace rovane::script {

namespace {

using script::Json;
using script::JsonException;
using script::JsonWriter;

TEST(JsonWriterTest, BuildsNestedDocumentsInWrittenOrder) {
    JsonWriter writer;
    writer.WriteObjectStart();
    // "zeta" is written before "alpha" so that sorting the properties by name would fail the
    // comparison.
    writer.WritePropertyName("zeta");
    writer.Write(int64_t{-5});
    writer.WritePropertyName("alpha");
    writer.WriteArrayStart();
    writer.Write(true);
    writer.WriteNull();
    writer.Write("text \"quoted\"");
    // The uint64 maximum lies above the int64 range, so it comes out right only if it is kept
    // unsigned.
    writer.Write(uint64_t{18446744073709551615u});
    writer.Write(0.1f);
    writer.Write(2.5);
    writer.Write('c');
    writer.WriteArrayEnd();
    writer.WritePropertyName("empty");
    writer.WriteObjectStart();
    writer.WriteObjectEnd();
    writer.WriteObjectEnd();
    ASSERT_TRUE(writer.IsComplete());
    EXPECT_EQ(
        writer.ToString(),
        R"({"zeta":-5,"alpha":[true,null,"text \"quoted\"",18446744073709551615,0.1,2.5,"c"],"empty":{}})");
}

TEST(JsonWriterTest, FloatsWriteTheirShortestTextAndReadBackExactly) {
    // Includes a repeating fraction, the largest finite float and a subnormal (1e-45f), where too
    // few digits would lose the value.
    for (float value : {0.1f, 1.0f / 3.0f, -7.25f, 3.4028235e38f, 1e-45f}) {
        JsonWriter writer;
        writer.Write(value);
        Json parsed = Json::parse(writer.ToString());
        // The text is parsed as a double and then narrowed, and the result must equal the original
        // float exactly.
        EXPECT_EQ(static_cast<float>(parsed.get<double>()), value) << writer.ToString();
    }
    JsonWriter writer;
    writer.Write(0.1f);
    EXPECT_EQ(writer.ToString(), "0.1");
}

TEST(JsonWriterTest, MisuseThrows) {
    // All of the steps run inside one EXPECT_THROW, so a throw from any of them passes. Keep the
    // leading calls valid, so that the last one is what gets tested.
    struct Case {
        const char* name;
        std::function<void(JsonWriter&)> steps;
    };
    const Case cases[] = {
        {"value in object without name",
         [](JsonWriter& w) {
             w.WriteObjectStart();
             w.Write(1);
         }},
        {"name outside object", [](JsonWriter& w) { w.WritePropertyName("a"); }},
        {"name inside array",
         [](JsonWriter& w) {
             w.WriteArrayStart();
             w.WritePropertyName("a");
         }},
        {"two names in a row",
         [](JsonWriter& w) {
             w.WriteObjectStart();
             w.WritePropertyName("a");
             w.WritePropertyName("b");
         }},
        {"object ended while its name waits",
         [](JsonWriter& w) {
             w.WriteObjectStart();
             w.WritePropertyName("a");
             w.WriteObjectEnd();
         }},
        {"end without start", [](JsonWriter& w) { w.WriteArrayEnd(); }},
        {"array closed as object",
         [](JsonWriter& w) {
             w.WriteArrayStart();
             w.WriteObjectEnd();
         }},
        {"second top-level value",
         [](JsonWriter& w) {
             w.Write(1);
             w.Write(2);
         }},
        {"NaN", [](JsonWriter& w) { w.Write(std::nan("")); }},
        {"infinity", [](JsonWriter& w) { w.Write(std::numeric_limits<float>::infinity()); }},
        {"too deep",
         [](JsonWriter& w) {
             // The <= makes MAX_DEPTH + 1 starts, one more than allowed.
             for (size_t i = 0; i <= JsonWriter::MAX_DEPTH; ++i) w.WriteArrayStart();
         }},
        {"too deep subtree",
         [](JsonWriter& w) {
             Json deep = Json::array();
             // One array wrapped MAX_DEPTH times has MAX_DEPTH + 1 levels. It arrives in a single
             // call, so the writer has to count the levels inside the tree and not only its own
             // open containers.
             for (size_t i = 0; i < JsonWriter::MAX_DEPTH; ++i) deep = Json::array({deep});
             w.WriteValue(deep);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JsonWriter writer;
        EXPECT_THROW(c.steps(writer), JsonException);
    }
}

TEST(JsonWriterTest, ResultNeedsOneFinishedValue) {
    JsonWriter empty;
    EXPECT_FALSE(empty.IsComplete());
    EXPECT_THROW(empty.Result(), JsonException);
    JsonWriter open;
    open.WriteArrayStart();
    open.Write(1);
    EXPECT_FALSE(open.IsComplete());
    EXPECT_THROW(open.ToString(), JsonException);
    // The refused ToString above leaves the writer usable: the array can still be closed and the
    // result taken.
    open.WriteArrayEnd();
    EXPECT_EQ(open.TakeResult(), Json::parse("[1]"));
}

TEST(JsonWriterTest, CountsValuesPerLevel) {
    JsonWriter writer;
    writer.WriteArrayStart();
    EXPECT_EQ(writer.ValuesAtCurrentLevel(), 0u);
    writer.WriteObjectStart();
    writer.WritePropertyName("a");
    writer.Write(1);
    writer.WritePropertyName("b");
    writer.Write(2);
    // Counts the values 1 and 2; property names do not add to it.
    EXPECT_EQ(writer.ValuesAtCurrentLevel(), 2u);
    writer.WriteObjectEnd();
    writer.Write("x");
    // Back in the array, the closed object counts as one value and "x" as the second. Its inner
    // values are not added, which would give 4.
    EXPECT_EQ(writer.ValuesAtCurrentLevel(), 2u);
    EXPECT_EQ(writer.Depth(), 1u);
}

}  // namespace

}  // namespace rovane::script
