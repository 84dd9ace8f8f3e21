/*
 * Checks reflection over script types: subclass relations, listed members, reading and writing
 * values, and the types an assembly declares. Each test gets a new fixture domain from SetUp, so
 * static fields written by one test do not carry over through a shared domain object. Values pass
 * as variants: std::get names the exact C++ type expected back, and would throw if another one
 * were held. Refused accesses are expected to throw std::invalid_argument.
 */
#include "script/runtime/script_type.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "script/runtime/domain.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

class ScriptTypeTest : public ::testing::Test {
  protected:
    void SetUp() override { domain = rovane::test_support::FixtureDomain(); }

    // Dereferences the lookup unchecked, so it suits only names known to exist; tests that want a
    // readable failure call FindType themselves.
    script::ScriptType Type(const char* name) { return *domain->FindType(name); }

    std::shared_ptr<script::Domain> domain;
};

// Returns a pointer into the given vector, valid only while that vector lives, or null when no
// member has the name. With duplicate names the first one wins.
const script::MemberInfo* Member(const std::vector<script::MemberInfo>& members, const std::string& name) {
    auto found = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.name == name; });
    return found == members.end() ? nullptr : &*found;
}

TEST_F(ScriptTypeTest, TellsSubclasses) {
    struct Case {
        const char* type;
        const char* base;
        bool expected;
    };
    // The relation is strict and one-way: a type is not its own subclass, and a base is not a
    // subclass of its derived type. System.Object checks that it reaches past the direct parent,
    // from Dog through Animal.
    const Case cases[] = {
        {"Fixtures.Dog", "Fixtures.Animal", true},
        {"Fixtures.Animal", "Fixtures.Dog", false},
        {"Fixtures.Dog", "Fixtures.Dog", false},
        {"Fixtures.Dog", "System.Object", true},
        {"Fixtures.Constructed", "Fixtures.Animal", false},
    };
    for (const Case& c : cases) {
        auto type = domain->FindType(c.type);
        // System.Object is taken as the base type of Fixtures.Animal instead of being looked up by
        // name in the domain.
        auto base = std::string(c.base) == "System.Object"
                        ? std::optional<script::ScriptType>(*Type("Fixtures.Animal").BaseType())
                        : domain->FindType(c.base);
        // Both optionals are dereferenced below, so an unknown name must end the test here.
        ASSERT_TRUE(type && base) << c.type;
        EXPECT_EQ(type->IsSubclassOf(*base), c.expected) << c.type << " : " << c.base;
    }
    // BaseType gives the direct parent, not the root of the chain.
    EXPECT_EQ(Type("Fixtures.Dog").BaseType()->FullName(), "Fixtures.Animal");
}

TEST_F(ScriptTypeTest, ListsFieldsOfEveryVisibilityWithInheritedOnes) {
    auto fields = Type("Fixtures.Dog").Fields();
    struct Case {
        const char* name;
        const char* typeName;
        const char* declaringType;
        script::Visibility visibility;
        bool isStatic;
    };
    // The first two fields are declared by Dog, the others by Animal. Even the private _weight of
    // the base class is expected in the list for Dog, with Animal as its declaring type.
    const Case cases[] = {
        {"_goodBoy", "System.Boolean", "Fixtures.Dog", script::Visibility::Private, false},
        {"tag", "System.Int64", "Fixtures.Dog", script::Visibility::Public, false},
        {"name", "System.String", "Fixtures.Animal", script::Visibility::Public, false},
        {"legs", "System.Int32", "Fixtures.Animal", script::Visibility::Protected, false},
        {"_weight", "System.Single", "Fixtures.Animal", script::Visibility::Private, false},
        {"created", "System.Int32", "Fixtures.Animal", script::Visibility::Internal, true},
    };
    for (const Case& c : cases) {
        const script::MemberInfo* field = Member(fields, c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->typeName, c.typeName) << c.name;
        EXPECT_EQ(field->declaringType, c.declaringType) << c.name;
        EXPECT_EQ(field->visibility, c.visibility) << c.name;
        EXPECT_EQ(field->isStatic, c.isStatic) << c.name;
    }
    // The most derived class comes first.
    EXPECT_EQ(fields.front().declaringType, "Fixtures.Dog");
}

TEST_F(ScriptTypeTest, ListsPropertiesOfEveryVisibility) {
    auto properties = Type("Fixtures.Dog").Properties();
    // These must be ASSERTs because the pointers returned by Member are dereferenced in the lines
    // that follow.
    ASSERT_NE(Member(properties, "GoodBoy"), nullptr);
    ASSERT_NE(Member(properties, "Legs"), nullptr);
    ASSERT_NE(Member(properties, "Secret"), nullptr);
    EXPECT_EQ(Member(properties, "Secret")->visibility, script::Visibility::Private);
    EXPECT_EQ(Member(properties, "Legs")->visibility, script::Visibility::Public);
    EXPECT_EQ(Member(properties, "Legs")->typeName, "System.Int32");
    EXPECT_EQ(Member(properties, "GoodBoy")->declaringType, "Fixtures.Dog");
}

TEST_F(ScriptTypeTest, GetsAndSetsFieldsAndProperties) {
    script::ScriptType dogType = Type("Fixtures.Dog");
    auto dog = *domain->Instantiate("Fixtures.Dog");
    dogType.SetField(dog, "name", std::string("Rex"));
    // _weight is private to the base class, yet it is written through the derived type: access
    // goes by neither visibility nor declaring class.
    dogType.SetField(dog, "_weight", 9.5f);
    dogType.SetField(dog, "tag", int32_t{7});  // widened to the field's long
    dogType.SetField(dog, "_goodBoy", false);
    // Writing the Legs property must reach the protected field legs, which is read back below as
    // 3.
    dogType.SetProperty(dog, "Legs", int32_t{3});
    dogType.SetProperty(dog, "Secret", std::string("bone"));
    EXPECT_EQ(std::get<std::string>(dogType.GetField(dog, "name")), "Rex");
    EXPECT_EQ(std::get<float>(dogType.GetField(dog, "_weight")), 9.5f);
    // The value was given as int32_t but comes back as int64_t, the field's own type.
    EXPECT_EQ(std::get<int64_t>(dogType.GetField(dog, "tag")), 7);
    EXPECT_EQ(std::get<int32_t>(dogType.GetField(dog, "legs")), 3);
    EXPECT_EQ(std::get<bool>(dogType.GetProperty(dog, "GoodBoy")), false);
    EXPECT_EQ(std::get<std::string>(dogType.GetProperty(dog, "Secret")), "bone");
    // A static field takes an empty target; an instance field with an empty target is refused, as
    // the next test shows.
    dogType.SetField({}, "created", int32_t{5});
    EXPECT_EQ(std::get<int32_t>(dogType.GetField({}, "created")), 5);
}

TEST_F(ScriptTypeTest, RefusesWhatDoesNotFit) {
    script::ScriptType dogType = Type("Fixtures.Dog");
    auto dog = *domain->Instantiate("Fixtures.Dog");
    // An object of an unrelated type, used to show that the target must be an instance of the
    // class that has the field.
    auto other = *domain->Instantiate("Fixtures.Constructed");
    EXPECT_THROW(dogType.GetField(dog, "missing"), std::invalid_argument);
    EXPECT_THROW(dogType.SetField(dog, "name", int32_t{1}), std::invalid_argument);
    EXPECT_THROW(dogType.SetField(dog, "_goodBoy", std::string("yes")), std::invalid_argument);
    EXPECT_THROW(dogType.GetField({}, "name"), std::invalid_argument);
    EXPECT_THROW(dogType.GetField(other, "name"), std::invalid_argument);
    EXPECT_THROW(dogType.SetProperty(dog, "GoodBoy", true), std::invalid_argument);  // no setter
    // The name still has its initial value, so the refused int32_t write above changed nothing.
    EXPECT_EQ(std::get<std::string>(dogType.GetField(dog, "name")), "animal");
}

TEST_F(ScriptTypeTest, ListsTheTypesAnAssemblyDeclares) {
    std::vector<std::string> names;
    // The fixture assembly is the first in the domain, hence index 0.
    for (const auto& type : domain->Assemblies()[0].DeclaredTypes()) names.push_back(type.FullName());
    for (const char* expected :
         {"Fixtures.Calls", "Fixtures.Animal", "Fixtures.Dog", "Fixtures.Point", "Fixtures.StackProbe"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    }
    // The compiler-made <Module> type is part of the metadata of .NET modules but must be left out
    // of this list.
    EXPECT_EQ(std::find(names.begin(), names.end(), "<Module>"), names.end());
    EXPECT_TRUE(Type("Fixtures.Point").IsValueType());
}

}  // namespace

}  // namespace rovane::script
