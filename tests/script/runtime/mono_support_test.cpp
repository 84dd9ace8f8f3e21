// Texts cross from the script runtime as UTF-8 exactly as the runtime's own
// conversion gives them: well-formed texts through the shell's own encoder,
// the rest (a lone surrogate, an embedded U+0000) through the runtime's.
#include "script/runtime/detail/mono_support.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

TEST(MonoSupportTest, TextsBecomeTheRuntimesOwnUtf8) {
    auto domain = rovane::test_support::FixtureDomain("Texts");
    struct Case {
        std::vector<mono_unichar2> units;
        std::string utf8;
    };
    const Case cases[] = {
        {{}, ""},
        {{'p', 'l', 'a', 'i', 'n'}, "plain"},
        {{'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},                // two bytes
        {{0x4E2D, 0x6587, '!'}, "\xE4\xB8\xAD\xE6\x96\x87!"},  // three bytes
        {{'a', 0xD83D, 0xDE00, 'b'},
         "a\xF0\x9F\x98\x80"
         "b"},  // a surrogate pair: four bytes
        {{0x7FF, 0x800, 0xFFFF, 0x80, 0x7F}, "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xC2\x80\x7F"},  // the edges
        // The runtime refuses lone surrogates (no text) and ends a text at U+0000.
        {{'a', 0xD83D, 'b'}, ""},
        {{'a', 0xDE00}, ""},
        {{0xD83D}, ""},
        {{'a', 0, 'b'}, "a"},
    };
    // Each case short, and long (repeated: long texts are read in place).
    for (const Case& c : cases) {
        for (int copies : {1, 300}) {
            std::vector<mono_unichar2> units;
            std::string utf8;
            for (int i = 0; i < copies; ++i) {
                units.insert(units.end(), c.units.begin(), c.units.end());
                units.push_back('.');
                utf8 += c.utf8 + ".";
            }
            // What the runtime refuses or cuts short stays refused or cut for the long text too.
            if (c.utf8.empty() && !c.units.empty()) utf8.clear();
            if (c.utf8 == "a" && c.units.size() == 3) utf8 = c.utf8;
            MonoString* text =
                mono_string_new_utf16(domain->Native(), units.data(), static_cast<int32_t>(units.size()));
            EXPECT_EQ(script::detail::ToUtf8(text), utf8) << c.units.size() << " units x" << copies;
        }
    }
    EXPECT_EQ(script::detail::ToUtf8(nullptr), "");
}

}  // namespace

}  // namespace rovane::script
