/*
 * Checks the pass that finds methods on call cycles in an assembly image and marks them as not to
 * be inlined. MarkNotInlined edits the image bytes in place and returns the metadata tokens of the
 * methods it marked. The tests turn those tokens back into names, compare the bytes before and
 * after, and feed it images it cannot parse. The last test runs a method that refers to such a
 * cycle in a domain, where the marking has to have taken effect.
 */
#include "script/runtime/recursive_methods.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/runtime/detail/mono_support.h"
#include "script/runtime/script_assembly.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

TEST(RecursiveMethodsTest, MarksTheMethodsOnCallCyclesAndNothingElse) {
    auto domain = rovane::test_support::FixtureDomain("Cycles");
    std::string image = rovane::test_support::ReadManaged("ScriptFixtures.dll");
    // MarkNotInlined writes into the string it is given, so a copy is kept to count the changed
    // bytes against.
    const std::string original = image;
    const std::vector<uint32_t> tokens = script::RecursiveMethods::MarkNotInlined(image);
    // The tokens are only numbers within an image; the fixture assembly loaded in the domain is
    // used to resolve them to methods and names.
    MonoImage* loaded = domain->Assemblies().back().Image();
    std::vector<std::string> names;
    for (uint32_t token : tokens) {
        MonoMethod* method = mono_get_method(loaded, token, nullptr);
        ASSERT_NE(method, nullptr);
        names.push_back(script::detail::ClassFullName(mono_method_get_class(method)) + "." +
                        mono_method_get_name(method));
    }
    // One method that calls itself and a pair that call each other must be marked. The second list
    // holds methods that must stay unmarked, among them ReferToThem, which leads to a cycle
    // without being on one.
    for (const char* name :
         {"Fixtures.Recursion.Forever", "Fixtures.Recursion.Ping", "Fixtures.Recursion.Pong"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    for (const char* name : {"Fixtures.Recursion.Countdown", "Fixtures.Recursion.Helper",
                             "Fixtures.Recursion.ReferToThem", "Fixtures.Recursion.Overflow"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Two bytes of flags per method change, nothing else.
    size_t changed = 0;
    // Each comparison adds 0 or 1. The three methods named above need at least one changed byte
    // each, and no method may account for more than two.
    for (size_t i = 0; i < image.size(); ++i) changed += image[i] != original[i];
    EXPECT_GE(changed, 3u);
    EXPECT_LE(changed, 2 * tokens.size());
    // Marking twice changes nothing more.
    const std::string once = image;
    // The tokens come back in full the second time although their flags are already set, so the
    // result means "is on a cycle" and not "was changed just now".
    EXPECT_EQ(script::RecursiveMethods::MarkNotInlined(image), tokens);
    EXPECT_EQ(image, once);
}

TEST(RecursiveMethodsTest, ImagesItCannotReadAreLeftAlone) {
    // Four ways to be unreadable: nothing at all, only the first two letters of an executable, 300
    // bytes of the same letter, and a real assembly cut off after 700 bytes. The last gets
    // furthest into the parsing before the data runs out.
    for (std::string image : {std::string(), std::string("MZ"), std::string(300, 'M'),
                              rovane::test_support::ReadManaged("ScriptFixtures.dll").substr(0, 700)}) {
        const std::string before = image;
        EXPECT_TRUE(script::RecursiveMethods::MarkNotInlined(image).empty());
        EXPECT_EQ(image, before);
    }
}

// The interpreter prepares a method with its callees inlined: a cycle it
// merely refers to used to be inlined into itself until the process died.
TEST(RecursiveMethodsTest, AMethodThatOnlyRefersToACycleRuns) {
    auto domain = rovane::test_support::FixtureDomain("Cycles");
    EXPECT_TRUE(domain->Invoke("Fixtures.Recursion", "ReferToThem"));
    // Exactly 1 shows that the method body really ran, and ran once.
    EXPECT_EQ(std::get<int32_t>(domain->FindType("Fixtures.Recursion")->GetField({}, "calls")), 1);
}

}  // namespace

}  // namespace rovane::script
