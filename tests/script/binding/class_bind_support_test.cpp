/*
 * Checks how ClassBindSupport turns stored text into boxed script numbers and puts values into the
 * members of a script instance. Each test that does so loads the Binding fixture domain and builds
 * its support object on it. Numbers are read first as they come, then under three thread cultures,
 * then in child processes under comma locales; the last two share CULTURE_CASES through
 * ExpectInvariantNumbers. Failures arrive as ScriptException, while a member that does not exist
 * is reported by a false or empty result.
 */
#include "script/binding/class_bind_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/device_locale.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

// A row either has `shown` or names an `error`; the loop chooses its branch by `shown` alone, so a
// failing row must leave it empty.
struct ParseCase {
    FieldType kind;
    std::string text;
    std::optional<std::string> shown;  // the parsed value's text; none: an error
    std::string error;                 // the error's type when it fails
};

// The numbers as the class library reads them: the record's kind decides the
// width (Short is 32 bits, Int 16 bits), white space around and one sign are
// allowed, out-of-range numbers and malformed text are errors.
TEST(ClassBindSupportTest, ParsesNumbersByKind) {
    auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
    ClassBindSupport support(*domain);
    // The rows sit on both sides of each limit: 40000 is above the 32767 of 16 bits, while 100000
    // passes as a Short because that kind has 32. A minus sign on an unsigned kind is an overflow,
    // not a format error. Float takes an exponent and Decimal refuses it, and Decimal keeps the
    // trailing zero of 1234.50.
    const ParseCase cases[] = {
        {FieldType::Short, "100000", "100000", ""},
        {FieldType::Short, "  -7 ", "-7", ""},
        {FieldType::Int, "-5", "-5", ""},
        {FieldType::Int, "40000", std::nullopt, "System.OverflowException"},
        {FieldType::Int, "4x", std::nullopt, "System.FormatException"},
        {FieldType::Int, "", std::nullopt, "System.FormatException"},
        {FieldType::UShort, "65535", "65535", ""},
        {FieldType::UShort, "-1", std::nullopt, "System.OverflowException"},
        {FieldType::UInt, "4294967295", "4294967295", ""},
        {FieldType::Long, "-9223372036854775808", "-9223372036854775808", ""},
        {FieldType::ULong, "18446744073709551616", std::nullopt, "System.OverflowException"},
        {FieldType::Float, "1,250.5", "1250.5", ""},
        {FieldType::Float, "2.5e3", "2500", ""},
        {FieldType::Double, "-0.125", "-0.125", ""},
        {FieldType::Decimal, "1,234.50", "1234.50", ""},
        {FieldType::Decimal, "1e3", std::nullopt, "System.FormatException"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " \"" + c.text + "\"");
        if (c.shown) {
            script::ScriptObject parsed = support.ParseNumber(c.kind, c.text);
            ASSERT_TRUE(parsed);
            EXPECT_EQ(parsed.ToString(), *c.shown);
        } else {
            try {
                support.ParseNumber(c.kind, c.text);
                // Reached only when ParseNumber returns, which is the failure in this branch.
                ADD_FAILURE() << "parsed";
            } catch (const script::ScriptException& error) {
                EXPECT_EQ(error.TypeName(), c.error);
                EXPECT_FALSE(error.Message().empty());
            }
        }
    }
}

struct CultureCase {
    FieldType kind;
    const char* text;
    const char* read;  // the value's invariant text; null: an error
};

// What the texts of a stored scene mean never depends on the device's
// language: the point is the decimal point, the comma groups digits.
const CultureCase CULTURE_CASES[] = {
    {FieldType::Float, "1.5", "1.5"},         {FieldType::Double, "-2.25", "-2.25"},
    {FieldType::Double, "1,250.5", "1250.5"}, {FieldType::Decimal, "-2.75", "-2.75"},
    {FieldType::Float, "2.5e3", "2500"},      {FieldType::Short, "-1500", "-1500"},
    {FieldType::Float, "1,2,x", nullptr},
};

// Turns a missing fixture method into an exception that names it, so a misspelt name does not end
// in a null call.
script::Value CallCultures(script::Domain& domain, const char* method, script::ValueList arguments = {}) {
    auto found = script::ScriptMethod::Find(*domain.FindType("Fixtures.Cultures"), method,
                                            static_cast<int>(arguments.size()));
    if (!found) throw std::logic_error(std::string("no method Fixtures.Cultures.") + method);
    return found->Invoke({}, arguments);
}

// The parsed value goes back into the script to be written by Invariant, because the class
// library's plain ToString follows the thread's culture: under de-DE a correct 1.5 would show as
// 1,5 and look wrong.
void ExpectInvariantNumbers(script::Domain& domain) {
    ClassBindSupport support(domain);
    for (const CultureCase& c : CULTURE_CASES) {
        SCOPED_TRACE(c.text);
        if (c.read == nullptr) {
            EXPECT_THROW(support.ParseNumber(c.kind, c.text), script::ScriptException);
            continue;
        }
        script::Value shown = CallCultures(domain, "Invariant", {support.ParseNumber(c.kind, c.text)});
        EXPECT_EQ(std::get<std::string>(shown), c.read);
    }
}

TEST(ClassBindSupportTest, NumbersAreReadInTheInvariantCultureWhateverTheThreadsCulture) {
    auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
    for (const char* culture : {"de-DE", "fr-FR", "en-US"}) {
        SCOPED_TRACE(culture);
        CallCultures(*domain, "Use", {std::string(culture)});
        ExpectInvariantNumbers(*domain);
    }
    // Puts the culture back, so that later tests on this thread do not inherit the last one of the
    // loop.
    ASSERT_TRUE(domain->Invoke("Fixtures.Cultures", "UseInvariant"));
}

// Run in a child process under each device locale (below).
TEST(ClassBindSupportTest, DISABLED_NumbersAreReadInTheInvariantCultureUnderTheDeviceLocale) {
    auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
    // These two checks keep the test from passing for nothing: a locale must have been asked for,
    // and the script runtime must really have taken it up before the numbers are read.
    ASSERT_FALSE(rovane::test_support::ExpectedCulture().empty());
    ASSERT_EQ(std::get<std::string>(CallCultures(*domain, "CurrentName")),
              rovane::test_support::ExpectedCulture());
    ExpectInvariantNumbers(*domain);
}

// The child test is named by a string, DISABLED_ prefix included, so renaming it means changing
// this text too.
TEST(ClassBindSupportTest, NumbersAreReadInTheInvariantCultureUnderEachDeviceLocale) {
    for (const rovane::test_support::DeviceLocale& locale : rovane::test_support::CommaLocales()) {
        EXPECT_TRUE(rovane::test_support::PassesUnderLocale(
            "ClassBindSupportTest.DISABLED_NumbersAreReadInTheInvariantCultureUnderTheDeviceLocale", locale));
    }
}

// The boxed value keeps its exact type: a 16-bit Int widens into an int
// field, a 32-bit Short does not fit a short field.
TEST(ClassBindSupportTest, AssignsWithTheClassLibrarysConversions) {
    auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
    ClassBindSupport support(*domain);
    auto instance = domain->Instantiate("Fixtures.BindingTarget");
    ASSERT_TRUE(instance);

    EXPECT_TRUE(support.SetField(*instance, "count", support.ParseNumber(FieldType::Int, "12")));
    EXPECT_EQ(std::get<int32_t>(instance->Type().GetField(*instance, "count")), 12);
    EXPECT_THROW(support.SetField(*instance, "small", support.ParseNumber(FieldType::Short, "7")),
                 script::ScriptException);

    EXPECT_TRUE(support.SetField(*instance, "_secret", std::string("kept")));  // non-public
    EXPECT_EQ(support.FieldText(*instance, "_secret"), "kept");
    EXPECT_TRUE(support.SetField(*instance, "total", support.ParseNumber(FieldType::Long, "5")));  // static
    // False means that there is no such field, here because Title is a property; a member that
    // exists but cannot take the value throws instead, as `small` does above. A caller can
    // therefore try the property next, as the following line does.
    EXPECT_FALSE(support.SetField(*instance, "Title", std::string("a property")));
    EXPECT_TRUE(support.SetProperty(*instance, "Title", std::string("a property")));
    EXPECT_EQ(support.FieldText(*instance, "title"), "a property");
    EXPECT_FALSE(support.SetProperty(*instance, "missing", std::string("x")));

    // Title was refused as a field above, so MemberType has to look at properties as well.
    auto type = support.MemberType(*instance, "Title");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->FullName(), "System.String");
    EXPECT_FALSE(support.MemberType(*instance, "missing"));
}

// Reflection in the class library wraps what a setter throws in a TargetInvocationException. The
// test wants the setter's own type and message, since that text is what a reader of the log can
// use.
TEST(ClassBindSupportTest, PropertySetterErrorsComeBackUnwrapped) {
    auto domain = rovane::test_support::FixtureDomain("Binding", "BindingFixtures.dll");
    ClassBindSupport support(*domain);
    auto instance = domain->Instantiate("Fixtures.BindingTarget");
    try {
        support.SetProperty(*instance, "Refusing", std::string("x"));
        ADD_FAILURE() << "the setter's exception did not come back";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
        EXPECT_EQ(error.Message(), "refused x");
    }
}

}  // namespace

}  // namespace rovane::script
