/*
 * Exercises a script domain the way native code uses it: calling static methods by name, creating
 * objects, finding types and loading assemblies. SetUp makes a domain with the fixture scripts, a
 * test acts on it, and many effects are then checked by reading managed fields back through
 * GetField. The tests also keep the kinds of failure apart. A name that is not found gives false
 * or an empty optional, an exception raised by script code arrives as ScriptException, and
 * arguments or type names that cannot be used give std::invalid_argument.
 */
#include "script/runtime/domain.h"

#include <gtest/gtest.h>

#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class DomainTest : public ::testing::Test {
  protected:
    // A domain made for each test matters because the fixtures count in static fields, and the
    // tests compare those counts with exact numbers starting from 0.
    void SetUp() override { domain = rovane::test_support::FixtureDomain("Test"); }

    int32_t TouchCount(script::Domain& in) {
        return std::get<int32_t>(in.FindType("Fixtures.Calls")->GetField({}, "count"));
    }

    std::shared_ptr<script::Domain> domain;
};

TEST_F(DomainTest, InvokesAStaticMethodByName) {
    EXPECT_TRUE(domain->Invoke("Fixtures.Calls", "Touch"));
    EXPECT_TRUE(domain->Invoke("Fixtures.Calls", "Touch"));
    EXPECT_EQ(TouchCount(*domain), 2);
}

// Invoke by name reports a method it cannot call by returning false, without throwing. That covers
// methods that do exist but need arguments or an object.
TEST_F(DomainTest, InvocationOfWhatIsMissingDoesNothing) {
    struct Case {
        const char* type;
        const char* method;
    };
    const Case cases[] = {
        {"Fixtures.Nothing", "Touch"},  // no such type
        {"Fixtures.Calls", "Nothing"},  // no such method
        {"Fixtures.Calls", "Add"},      // takes parameters
        {"Fixtures.Animal", "Speak"},   // not static
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(domain->Invoke(c.type, c.method)) << c.type << "." << c.method;
    }
    // No row may have fallen back to the method that does exist, so the count is still 0.
    EXPECT_EQ(TouchCount(*domain), 0);
}

TEST_F(DomainTest, ScriptExceptionsComeBackWithTheManagedText) {
    try {
        domain->Invoke("Fixtures.Calls", "Throw");
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
        EXPECT_EQ(error.Message(), "scripted failure");
        // The text of what() joins the type and the message and also names the script method that
        // threw, while TypeName and Message give the two parts separately.
        EXPECT_NE(std::string(error.what()).find("System.InvalidOperationException: scripted failure"),
                  std::string::npos);
        EXPECT_NE(std::string(error.what()).find("Fixtures.Calls.Throw"), std::string::npos) << error.what();
        EXPECT_NE(error.ManagedObject(), nullptr);
    }
}

TEST_F(DomainTest, EveryDomainHasItsOwnStaticState) {
    auto second = rovane::test_support::FixtureDomain("Second");
    domain->Invoke("Fixtures.Calls", "Touch");
    EXPECT_EQ(TouchCount(*domain), 1);
    EXPECT_EQ(TouchCount(*second), 0);
    EXPECT_NE(domain->Native(), second->Native());
}

TEST_F(DomainTest, RejectsAnImageThatIsNotAnAssembly) {
    auto fresh = script::Domain::Create("Fresh");
    // Long enough that the refusal does not depend on the image being short; the empty image below
    // covers that side. Neither may leave an entry behind in the list of assemblies.
    std::string garbage(4096, 'x');
    EXPECT_THROW(fresh->LoadAssembly(garbage), script::ScriptException);
    EXPECT_THROW(fresh->LoadAssembly(""), script::ScriptException);
    EXPECT_TRUE(fresh->Assemblies().empty());
}

// The static `constructed` tells whether a constructor ran: it is 1 after the first object and
// must still be 1 after the second, which is made without one.
TEST_F(DomainTest, InstantiatesWithAndWithoutTheConstructor) {
    script::ScriptType type = *domain->FindType("Fixtures.Constructed");
    auto made = domain->Instantiate("Fixtures.Constructed", true);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(std::get<int32_t>(type.GetField(*made, "value")), 42);
    EXPECT_EQ(std::get<std::string>(type.GetField(*made, "label")), "made");
    EXPECT_EQ(std::get<int32_t>(type.GetField({}, "constructed")), 1);

    auto bare = domain->Instantiate("Fixtures.Constructed", false);
    ASSERT_TRUE(bare.has_value());
    // Field initialisers are part of the constructor: nothing ran.
    EXPECT_EQ(std::get<int32_t>(type.GetField(*bare, "value")), 0);
    // A string field that was never set is null in the script and reads as std::monostate, which
    // keeps it distinct from an empty text.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(type.GetField(*bare, "label")));
    EXPECT_EQ(std::get<int32_t>(type.GetField({}, "constructed")), 1);
    EXPECT_EQ(bare->Type().FullName(), "Fixtures.Constructed");
}

// Three outcomes are told apart: an unknown type gives no object, a throwing constructor passes
// its exception on, and a generic class is an invalid argument. The throwing class can still be
// instantiated when its constructor is skipped.
TEST_F(DomainTest, InstantiationFailures) {
    EXPECT_EQ(domain->Instantiate("Fixtures.Missing"), std::nullopt);
    EXPECT_THROW(domain->Instantiate("Fixtures.ThrowingConstructor"), script::ScriptException);
    EXPECT_TRUE(domain->Instantiate("Fixtures.ThrowingConstructor", false).has_value());
    // A generic class's name does not carry its type arguments: refused, with or without the constructor.
    for (bool construct : {true, false}) {
        EXPECT_THROW(domain->Instantiate("Fixtures.Tagged`1", construct), std::invalid_argument) << construct;
    }
}

TEST_F(DomainTest, FindsTypesOfTheLoadedAssembliesAndTheApi) {
    EXPECT_TRUE(domain->FindType("Fixtures.Dog").has_value());
    EXPECT_TRUE(domain->FindType("Rovane.Engine.Vector3").has_value());
    // Type names are matched with their case, so "dog" does not find Dog.
    EXPECT_FALSE(domain->FindType("Fixtures.dog").has_value());
    // The list holds only the script assembly that was loaded. The API assembly is reached through
    // its own accessor, even though FindType searches both.
    ASSERT_EQ(domain->Assemblies().size(), 1u);
    EXPECT_EQ(domain->Assemblies()[0].Name(), "ScriptFixtures");
    EXPECT_EQ(domain->ApiAssembly().Name(), "Rovane.Engine");
}

TEST_F(DomainTest, CachedMethodsTakeArgumentsAndReturnResults) {
    auto add = script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Add", 2);
    ASSERT_TRUE(add.has_value());
    EXPECT_EQ(std::get<int32_t>(add->Invoke({}, {int32_t{2}, int32_t{40}})), 42);
    auto greet = script::ScriptMethod::Find(*domain->FindType("Fixtures.Calls"), "Greet", 1);
    EXPECT_EQ(std::get<std::string>(greet->Invoke({}, {std::string("Ada")})), "hello Ada");
    // Both a wrong number of arguments and a wrong type are refused; the text "1" is not turned
    // into the number 1.
    EXPECT_THROW(add->Invoke({}, {int32_t{1}}), std::invalid_argument);
    EXPECT_THROW(add->Invoke({}, {std::string("1"), int32_t{1}}), std::invalid_argument);

    auto dog = domain->Instantiate("Fixtures.Dog");
    // Virtual dispatch: the method found on the base runs the override.
    auto speak = script::ScriptMethod::Find(*domain->FindType("Fixtures.Animal"), "Speak", 0);
    EXPECT_EQ(std::get<std::string>(speak->Invoke(*dog)), "woof animal");
    // Speak is an instance method, so calling it with an empty object is refused as an invalid
    // argument.
    EXPECT_THROW(speak->Invoke({}), std::invalid_argument);
}

}  // namespace

}  // namespace rovane::script
