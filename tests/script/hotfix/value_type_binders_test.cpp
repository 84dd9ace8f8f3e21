// The value-type binders of the script API's Vector3, Quaternion and Vector2:
// every member of their table gives, bit for bit, what the API's own C# gives
// without binders (and the engine's arithmetic where a value is known); boxed
// operands of exactly the bound type are read, others fail in the script; a
// domain without the Vector3 binder gets 3-component results back boxed; the
// first binder per type wins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "script/hotfix/register_value_type_binder_helper.h"
#include "script/runtime/runtime.h"
#include "script/runtime/script_exception.h"
#include "script/runtime/script_method.h"
#include "tests/support/script_runtime_fixture.h"

namespace rovane::script {

namespace {

using script::RegisterValueTypeBinderHelper;

// Room for the largest operands of any member: a Vector2 uses the first two floats of a slot, a
// Vector3 three, a Quaternion all four. Floats a member does not use are passed along all the
// same, so every case fits one script signature.
struct Operands {
    float a[4];
    float b[4];
    float s;
};

// The float's bit pattern as eight lower-case hex digits, so 1.0f gives "3f800000". Comparing this
// text is stricter than ==, since 0 and -0 differ, and it also works for NaN, which never equals
// itself.
std::string Bits(float value) {
    uint32_t bits = 0;
    // Copying the bytes reads the pattern without breaking the aliasing rules, as a pointer cast
    // would.
    std::memcpy(&bits, &value, sizeof bits);
    // Eight digits and the terminating zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", bits);
    return text;
}
// Components are joined by single spaces, the form in which the script fixtures return theirs; the
// two texts are compared directly.
std::string Bits(const engine::Vector3& v) {
    return Bits(v.x) + " " + Bits(v.y) + " " + Bits(v.z);
}
std::string Bits(const engine::Vector2& v) {
    return Bits(v.x) + " " + Bits(v.y);
}

// Builds bare fixture domains instead of loading the game, so each test decides which binders a
// domain has. The same members can then be run in domains that differ in nothing else.
class ValueTypeBindersTest : public ::testing::Test {
  protected:
    // A domain with the fixtures, the binders of `register` (the helper's by
    // default) and then the engine's call bindings, as the set-up orders them.
    static std::shared_ptr<script::Domain> MakeDomain(const char* name,
                                                      void (*registerBinders)(script::Domain&) = nullptr) {
        auto domain = rovane::test_support::FixtureDomain(name);
        // With no function given the domain gets no binders at all, which is what the "Plain"
        // domains rely on as their reference. The call bindings come afterwards and leave the
        // binders' own handlers in force; a binder call without a handler of its own ends in the
        // bindings' refusal.
        if (registerBinders != nullptr) registerBinders(*domain);
        script::InitializeCallBindings(*domain, script::EngineCallBindings());
        return domain;
    }
    // Wraps the helper in the plain function type that MakeDomain takes.
    static void HelperBinders(script::Domain& domain) {
        RegisterValueTypeBinderHelper::HelperRegister(domain);
    }

    // Runs the member as scripts use it, through the API's C#. The method is found by its argument
    // count, here the member's name, eight operand floats and the scalar, so 10; a change to the
    // script's parameters has to change this number too.
    static std::string Api(script::Domain& domain, const std::string& member, const Operands& o) {
        auto method = script::ScriptMethod::Find(*domain.FindType("Fixtures.ValueTypeCalls"), "Api", 10);
        return std::get<std::string>(method->Invoke(
            {}, {member, o.a[0], o.a[1], o.a[2], o.a[3], o.b[0], o.b[1], o.b[2], o.b[3], o.s}));
    }

    // Runs the member through the binder's native call. boxA and boxB name the type as which the
    // first or second operand is passed boxed; by default neither is. The two names bring the
    // argument count to 12. An exception raised in the script comes out as a ScriptException.
    static std::string Native(script::Domain& domain, const std::string& member, const Operands& o,
                              const std::string& boxA = "", const std::string& boxB = "") {
        auto method = script::ScriptMethod::Find(*domain.FindType("Fixtures.ValueTypeCalls"), "Native", 12);
        return std::get<std::string>(method->Invoke(
            {}, {member, boxA, boxB, o.a[0], o.a[1], o.a[2], o.a[3], o.b[0], o.b[1], o.b[2], o.b[3], o.s}));
    }
};

constexpr Operands PLAIN{{1, 2, 3, 0.5f}, {4, -5, 6, 0.25f}, 1.5f};
// 1 + 1e-7f rounds to the next float above 1, about 1.00000012. The operands therefore differ by
// one bit pattern, and only a comparison with a tolerance can call them equal.
constexpr Operands NEAR{{1, 2, 3, 4}, {1 + 1e-7f, 2, 3, 4}, 0};   // equal within tolerance
// The length is about 2.2e-7, the square root of 5e-14.
constexpr Operands TINY{{1e-7f, -2e-7f, 0, 0}, {0, 0, 0, 0}, 0};  // shorter than 1e-5
// Mixed signs, magnitudes from 1e-3 to 2e5 and fractions with no exact binary form, so results
// depend on rounding. A bound path that computed in another order or precision could then show up
// in the bits.
constexpr Operands SMALL{{0.1f, -0.3f, 7.25f, 0}, {1e-3f, 2e5f, -3.5f, 0}, -0.3f};
// Both are unit quaternions, the first to about four digits: it is (1, 2, 3, 4) divided by the
// square root of 30. As a vector operand, the second slot reads (-0.5, 0.5, 0.5).
constexpr Operands ROTATIONS{{0.1826f, 0.3651f, 0.5477f, 0.7303f}, {-0.5f, 0.5f, 0.5f, 0.5f}, 2};
// A quarter turn about z on both sides, for equality and for the angle between a rotation and
// itself.
constexpr Operands SAME_ROTATION{{0, 0, 0.7071068f, 0.7071068f}, {0, 0, 0.7071068f, 0.7071068f}, 0};
// Angles in degrees for the Euler members. Quaternion_Multiply2 takes the same four floats as a
// quaternion far from unit length, where it matters that both paths treat the length alike.
constexpr Operands EULER{{30, 45, 60, 0}, {1, 2, 3, 0}, 0};
constexpr Operands STRAIGHT_UP{{0.7071068f, 0, 0, 0.7071068f}, {90, 0, 0, 0}, 0};  // x at 90°: the pole
// Covers both signs and zero over zero. The results are compared as text, so the case still works
// if a component is not a number.
constexpr Operands DIVIDE_BY_ZERO{{1, -1, 0, 0}, {0, 0, 0, 0}, 0};

struct MemberCase {
    const char* member;
    Operands operands;
};

// Every member of the binders' table, on ordinary values and on the edges
// where the engine's arithmetic has a branch (tolerances, tiny lengths, the
// pole of the Euler angles, a zero divisor).
const MemberCase MEMBER_CASES[] = {
    {"Vector3.NewVector3", PLAIN},
    {"Vector3.NewVector3_2", PLAIN},
    {"Vector3.Vector3_Add", PLAIN},
    {"Vector3.Vector3_Add", SMALL},
    {"Vector3.Vector3_Subtraction", SMALL},
    {"Vector3.Vector3_Multiply", SMALL},
    {"Vector3.Vector3_Multiply2", PLAIN},
    {"Vector3.Vector3_Division", SMALL},
    {"Vector3.Vector3_Division", DIVIDE_BY_ZERO},
    {"Vector3.Vector3_Negate", SMALL},
    {"Vector3.Vector3_Equality", PLAIN},
    {"Vector3.Vector3_Equality", NEAR},
    {"Vector3.Vector3_Inequality", PLAIN},
    {"Vector3.Vector3_Inequality", NEAR},
    {"Vector3.Vector3_Dot", SMALL},
    {"Vector3.Vector3_Cross", SMALL},
    {"Vector3.Vector3_Distance", SMALL},
    {"Vector3.Get_Magnitude", SMALL},
    {"Vector3.Get_SqrMagnitude", SMALL},
    {"Vector3.Get_Normalized", SMALL},
    {"Vector3.Get_Normalized", TINY},
    {"Vector3.Get_One", PLAIN},
    {"Vector3.Get_Zero", PLAIN},
    {"Vector2.NewVector2", PLAIN},
    {"Vector2.Vector2_Add", SMALL},
    {"Vector2.Vector2_Subtraction", SMALL},
    {"Vector2.Vector2_Multiply", SMALL},
    {"Vector2.Vector2_Multiply2", SMALL},
    {"Vector2.Vector2_Division", SMALL},
    {"Vector2.Vector2_Division", DIVIDE_BY_ZERO},
    {"Vector2.Vector2_Negate", PLAIN},
    {"Vector2.Vector2_Equality", PLAIN},
    {"Vector2.Vector2_Equality", NEAR},
    {"Vector2.Vector2_Inequality", NEAR},
    {"Vector2.Vector2_Inequality", PLAIN},
    {"Vector2.Vector2_Implicit", SMALL},
    {"Vector2.Vector2_Implicit2", SMALL},
    {"Vector2.Vector2_Dot", SMALL},
    {"Vector2.Vector2_Distance", SMALL},
    {"Vector2.Get_Magnitude", SMALL},
    {"Vector2.Get_SqrMagnitude", PLAIN},
    {"Vector2.Get_Normalized", SMALL},
    {"Vector2.Get_Normalized", TINY},
    {"Vector2.Get_One", PLAIN},
    {"Vector2.Get_Zero", PLAIN},
    {"Quaternion.NewQuaternion", ROTATIONS},
    {"Quaternion.Quaternion_Multiply", ROTATIONS},
    {"Quaternion.Quaternion_Multiply2", ROTATIONS},
    {"Quaternion.Quaternion_Multiply2", EULER},
    {"Quaternion.Quaternion_Equality", ROTATIONS},
    {"Quaternion.Quaternion_Equality", SAME_ROTATION},
    {"Quaternion.Quaternion_Inequality", SAME_ROTATION},
    {"Quaternion.Quaternion_Inequality", ROTATIONS},
    {"Quaternion.Quaternion_Dot", ROTATIONS},
    {"Quaternion.Quaternion_Angle", ROTATIONS},
    {"Quaternion.Quaternion_Angle", SAME_ROTATION},
    {"Quaternion.Quaternion_Euler", EULER},
    {"Quaternion.Quaternion_Euler", SMALL},
    {"Quaternion.Quaternion_Euler2", EULER},
    {"Quaternion.Get_EulerAngle", ROTATIONS},
    {"Quaternion.Get_EulerAngle", STRAIGHT_UP},
    {"Quaternion.Get_Identity", PLAIN},
};

TEST_F(ValueTypeBindersTest, EveryMemberGivesTheSameBitsBoundAndUnbound) {
    auto plain = MakeDomain("Plain");
    auto bound = MakeDomain("Bound", &HelperBinders);
    for (const MemberCase& c : MEMBER_CASES) {
        SCOPED_TRACE(c.member);
        // The reference is the API's C# in the domain without binders. Two paths have to match it:
        // the binder's native call, and the API in a domain that has binders, since registering
        // them must not change what scripts compute.
        const std::string scripted = Api(*plain, c.member, c.operands);
        EXPECT_EQ(Native(*bound, c.member, c.operands), scripted);
        EXPECT_EQ(Api(*bound, c.member, c.operands), scripted);
    }
}

TEST_F(ValueTypeBindersTest, TheBoundMembersGiveTheEnginesValues) {
    auto bound = MakeDomain("Bound", &HelperBinders);
    // About (0, 0.7071, 0, 0.7071): the sine and cosine of half the angle.
    const engine::Quaternion turn = engine::Quaternion::Euler(0, 90, 0);
    // 1·3 + 2·4 = 11, exact in float, so the bits can be compared with a literal.
    const Operands dot{{1, 2, 0, 0}, {3, 4, 0, 0}, 0};
    // The conversion from Vector3 to Vector2 leaves out the 3.
    const Operands drop{{1, 2, 3, 0}, {0, 0, 0, 0}, 0};
    const Operands identity{{0, 0, 0, 1}, {1.5f, -2, 3, 0}, 0};
    // Serves two members: Quaternion_Multiply2 turns the vector (1, 0, 0), while Get_EulerAngle
    // reads the quaternion alone.
    const Operands quarterTurn{{turn.x, turn.y, turn.z, turn.w}, {1, 0, 0, 0}, 0};
    struct Expected {
        const char* member;
        Operands operands;
        std::string value;
    } cases[] = {
        {"Vector2.Vector2_Dot", dot, Bits(11.0f)},
        {"Vector2.Vector2_Implicit2", drop, Bits(engine::Vector2{1, 2})},
        {"Quaternion.Quaternion_Multiply2", identity, Bits(engine::Vector3{1.5f, -2, 3})},
        {"Quaternion.Quaternion_Multiply2", quarterTurn, Bits(turn * engine::Vector3{1, 0, 0})},
        {"Quaternion.Get_EulerAngle", quarterTurn, Bits(turn.eulerAngles())},
        {"Vector3.Get_Normalized", PLAIN, Bits(engine::Vector3{1, 2, 3}.normalized())},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.member);
        // The expected text comes from the engine's own C++ types or from known numbers, not from
        // a script. This catches an error that the script paths share, which comparing them with
        // each other would miss.
        EXPECT_EQ(Native(*bound, c.member, c.operands), c.value);
        EXPECT_EQ(Api(*bound, c.member, c.operands), c.value);
    }
    // A quarter turn about y takes x to -z.
    const engine::Vector3 turned = turn * engine::Vector3{1, 0, 0};
    // Compared within a tolerance because the quaternion's components are rounded. The cases above
    // take the engine's product as given; this pins down the direction of the turn itself.
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_NEAR(turned.z, -1, 1e-6);
}

// These members are reached only through Api, with and without binders in the domain, and checked
// against worked values.
TEST_F(ValueTypeBindersTest, TheMembersBesidesTheTableGiveTheExpectedValues) {
    auto plain = MakeDomain("Plain");
    auto bound = MakeDomain("Bound", &HelperBinders);
    const engine::Vector3 a{1, 2, 3}, b{4, -5, 6};
    // AngleAxis halves its angle, so 90° needs the sine and cosine of 45°. The axis (0, 2, 0)
    // gives the same quaternion as a unit axis would, and a zero axis gives the identity.
    const float halfTurn = 0.70710677f;  // sin and cos of 45°
    // Some of the values worked out: Lerp at 0.5 takes y from 2 and -5 to -1.5. From the origin to
    // (3, 4, 0) the distance is 5, so MoveTowards by 2.5 stops half way at (1.5, 2, 0), and by 7
    // at the target.
    struct Expected {
        const char* member;
        Operands operands;
        std::string value;
    } cases[] = {
        {"Vector3.Directions", PLAIN,
         Bits(engine::Vector3{0, 1, 0}) + " " + Bits(engine::Vector3{0, -1, 0}) + " " +
             Bits(engine::Vector3{-1, 0, 0}) + " " + Bits(engine::Vector3{1, 0, 0}) + " " +
             Bits(engine::Vector3{0, 0, 1}) + " " + Bits(engine::Vector3{0, 0, -1})},
        {"Vector3.Lerp", {{1, 2, 3, 0}, {4, -5, 6, 0}, 0.5f}, Bits(engine::Vector3{2.5f, -1.5f, 4.5f})},
        {"Vector3.Lerp", {{1, 2, 3, 0}, {4, -5, 6, 0}, 2}, Bits(b)},   // t clamped to 1
        {"Vector3.Lerp", {{1, 2, 3, 0}, {4, -5, 6, 0}, -1}, Bits(a)},  // and to 0
        {"Vector3.MoveTowards", {{0, 0, 0, 0}, {3, 4, 0, 0}, 2.5f}, Bits(engine::Vector3{1.5f, 2, 0})},
        {"Vector3.MoveTowards",
         {{0, 0, 0, 0}, {3, 4, 0, 0}, 7},
         Bits(engine::Vector3{3, 4, 0})},  // no overshoot
        {"Vector3.MoveTowards", {{1, 1, 1, 0}, {1, 1, 1, 0}, 0}, Bits(engine::Vector3{1, 1, 1})},
        {"Vector2.Lerp", {{1, 2, 0, 0}, {3, 6, 0, 0}, 0.25f}, Bits(engine::Vector2{1.5f, 3})},
        {"Vector2.Lerp", {{1, 2, 0, 0}, {3, 6, 0, 0}, 5}, Bits(engine::Vector2{3, 6})},
        {"Quaternion.AngleAxis",
         {{0, 2, 0, 0}, {0, 0, 0, 0}, 90},
         Bits(0.0f) + " " + Bits(halfTurn) + " " + Bits(0.0f) + " " + Bits(halfTurn)},
        {"Quaternion.AngleAxis",
         {{0, 0, 0, 0}, {0, 0, 0, 0}, 90},
         Bits(0.0f) + " " + Bits(0.0f) + " " + Bits(0.0f) + " " + Bits(1.0f)},
        {"Quaternion.Inverse", ROTATIONS,
         Bits(-0.1826f) + " " + Bits(-0.3651f) + " " + Bits(-0.5477f) + " " + Bits(0.7303f)},
        {"Quaternion.InverseUndoes", {{30, 45, 60, 0}, {-0.5f, 0.5f, 0.5f, 0.5f}, 0}, "true"},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(Api(*plain, c.member, c.operands), c.value);
        EXPECT_EQ(Api(*bound, c.member, c.operands), c.value);
    }
    // A quarter turn about up takes forward to right.
    const Operands quarter{{0, 1, 0, 0}, {0, 0, 1, 0}, 90};
    // The operands are the axis (0, 1, 0), the vector (0, 0, 1) and 90 degrees.
    for (script::Domain* domain : {plain.get(), bound.get()}) {
        std::string turned = Api(*domain, "Quaternion.AngleAxisTurns", quarter);
        float x = 0, y = 0, z = 0;
        uint32_t bits[3];
        // Turns the hex text back into numbers, the reverse of Bits, because this result is
        // compared within a tolerance. All three words must be read before the copies below, or
        // bits would hold unset values.
        ASSERT_EQ(std::sscanf(turned.c_str(), "%x %x %x", &bits[0], &bits[1], &bits[2]), 3) << turned;
        std::memcpy(&x, &bits[0], 4);
        std::memcpy(&y, &bits[1], 4);
        std::memcpy(&z, &bits[2], 4);
        // Rounding in the sine and cosine may leave small remainders, so the components are not
        // compared bit for bit.
        EXPECT_NEAR(x, 1, 1e-6);
        EXPECT_NEAR(y, 0, 1e-6);
        EXPECT_NEAR(z, 0, 1e-6);
    }
}

TEST_F(ValueTypeBindersTest, ABoxedOperandOfTheBoundTypeIsRead) {
    auto bound = MakeDomain("Bound", &HelperBinders);
    struct BoxedCase {
        const char* member;
        const char* boxA;
        const char* boxB;
        Operands operands;
    } cases[] = {
        {"Vector3.Vector3_Add", "Vector3", "", PLAIN},
        {"Vector3.Vector3_Dot", "", "Vector3", PLAIN},
        {"Vector3.Get_Normalized", "Vector3", "", SMALL},
        {"Vector2.Vector2_Distance", "Vector2", "Vector2", SMALL},
        {"Vector2.Vector2_Implicit2", "Vector3", "", SMALL},
        {"Quaternion.Quaternion_Multiply", "Quaternion", "", ROTATIONS},
        {"Quaternion.Quaternion_Multiply2", "Quaternion", "Vector3", ROTATIONS},
        {"Quaternion.Quaternion_Euler", "Vector3", "", EULER},
    };
    for (const BoxedCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.boxA + "/" + c.boxB);
        // The same call with nothing boxed is the expected value, so a difference can only come
        // from how the operand was passed.
        EXPECT_EQ(Native(*bound, c.member, c.operands, c.boxA, c.boxB), Native(*bound, c.member, c.operands));
    }
}

TEST_F(ValueTypeBindersTest, ABoxedOperandOfAnotherTypeFailsInTheScript) {
    auto bound = MakeDomain("Bound", &HelperBinders);
    struct BoxedCase {
        const char* member;
        const char* boxA;
        const char* boxB;
    } cases[] = {
        {"Vector3.Vector3_Add", "Vector2", ""},
        {"Vector3.Vector3_Dot", "", "Int32"},
        {"Vector3.Get_Magnitude", "Quaternion", ""},
        {"Vector2.Vector2_Add", "Vector3", ""},
        {"Vector2.Vector2_Implicit2", "Vector2", ""},
        {"Quaternion.Quaternion_Dot", "Vector3", ""},
        {"Quaternion.Quaternion_Multiply2", "", "Vector2"},
        {"Quaternion.Quaternion_Euler", "Quaternion", ""},
    };
    // The operand values play no part here, so PLAIN serves every case. Even a Vector2 given to
    // Vector3_Add is refused, although the API has a conversion between the two: the box has to
    // hold the bound type itself.
    for (const BoxedCase& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.boxA + "/" + c.boxB);
        try {
            Native(*bound, c.member, PLAIN, c.boxA, c.boxB);
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << "no exception";
        } catch (const script::ScriptException& error) {
            EXPECT_EQ(error.TypeName(), "System.InvalidCastException");
            // Matches only the part of the message that the cases share, as the target type
            // differs from one to the next.
            EXPECT_NE(error.Message().find("to type 'Rovane.Engine."), std::string::npos) << error.Message();
        }
    }
}

TEST_F(ValueTypeBindersTest, WithoutAVector3BinderTheVectorResultsComeBackBoxed) {
    // The lambda captures nothing, so it converts to the function pointer that MakeDomain takes.
    auto noVector3 = MakeDomain("NoVector3", [](script::Domain& domain) {
        domain.RegisterValueTypeBinder(QuaternionBinder::TYPE, std::make_unique<QuaternionBinder>());
        domain.RegisterValueTypeBinder(Vector2Binder::TYPE, std::make_unique<Vector2Binder>());
    });
    auto plain = MakeDomain("Plain");
    // Each of these members returns a Vector3 from a binder of another type, so each depends on
    // the binder left out here.
    for (const MemberCase& c : {MemberCase{"Quaternion.Quaternion_Multiply2", ROTATIONS},
                                MemberCase{"Quaternion.Get_EulerAngle", ROTATIONS},
                                MemberCase{"Vector2.Vector2_Implicit", SMALL}}) {
        SCOPED_TRACE(c.member);
        const std::string scripted = Api(*plain, c.member, c.operands);
        // The fixture adds the word "boxed" when the result arrives as an object. The bits before
        // it have to be the usual ones, and through the API, on the next line, the box does not
        // show.
        EXPECT_EQ(Native(*noVector3, c.member, c.operands), scripted + " boxed");
        EXPECT_EQ(Api(*noVector3, c.member, c.operands), scripted);
    }
    // Their other members are not affected, and the Vector3 calls stay with
    // the API's C#.
    EXPECT_EQ(Api(*noVector3, "Quaternion.Quaternion_Euler", EULER),
              Api(*plain, "Quaternion.Quaternion_Euler", EULER));
    EXPECT_EQ(Api(*noVector3, "Vector3.Get_Normalized", SMALL), Api(*plain, "Vector3.Get_Normalized", SMALL));
    auto* quaternion =
        dynamic_cast<QuaternionBinder*>(noVector3->FindValueTypeBinder(QuaternionBinder::TYPE));
    ASSERT_NE(quaternion, nullptr);
    // The flag records that the look-up took place, the pointer what it found. A look-up without
    // success is remembered too, so a null pointer alone does not mean that none was made.
    EXPECT_TRUE(quaternion->vector3BinderGot.load());
    EXPECT_EQ(quaternion->vector3Binder.load(), nullptr);
}

TEST_F(ValueTypeBindersTest, TheOtherBindersLookUpTheVector3BinderOnFirstNeed) {
    auto bound = MakeDomain("Bound", &HelperBinders);
    auto* quaternion = dynamic_cast<QuaternionBinder*>(bound->FindValueTypeBinder(QuaternionBinder::TYPE));
    auto* vector2 = dynamic_cast<Vector2Binder*>(bound->FindValueTypeBinder(Vector2Binder::TYPE));
    ASSERT_NE(quaternion, nullptr);
    ASSERT_NE(vector2, nullptr);
    // Still unset after the whole domain is built: registering the binders does not trigger the
    // look-up.
    EXPECT_FALSE(quaternion->vector3BinderGot.load());
    // Called for its effect on the binder; the result is checked in other tests.
    Native(*bound, "Quaternion.Quaternion_Multiply2", ROTATIONS);
    EXPECT_TRUE(quaternion->vector3BinderGot.load());
    EXPECT_EQ(quaternion->vector3Binder.load(), bound->FindValueTypeBinder(Vector3Binder::TYPE));
    // Each binder keeps its own flag, and no Vector2 member has run yet.
    EXPECT_FALSE(vector2->vector3BinderGot.load());
}

// A Vector3 binder of a test's own whose dot product is always 42.
class AnswerBinder : public script::ValueTypeBinderOf<engine::Vector3> {
  public:
    AnswerBinder() : ValueTypeBinderOf(Vector3Binder::TYPE) {}
    void RegisterRedirections(script::Domain& domain) override {
        Bind(domain);
        // Only the dot product gets a handler. The test below relies on the other Vector3 calls
        // having none.
        Redirect("Vector3_Dot", script::RedirectionHandler::Of(&Dot));
    }

  private:
    // Each operand comes as a value pointer and an object pointer, and the result goes out through
    // the last parameter. The operands are ignored: for PLAIN the true product is 4 - 10 + 18 =
    // 12, so a 42 can only have come from here.
    static void Dot(engine::Vector3*, MonoObject*, engine::Vector3*, MonoObject*, float* result) {
        *result = 42;
    }
};

TEST_F(ValueTypeBindersTest, TheFirstBinderPerTypeWins) {
    auto domain = MakeDomain("First", [](script::Domain& d) {
        EXPECT_TRUE(d.RegisterValueTypeBinder(Vector3Binder::TYPE, std::make_unique<AnswerBinder>()));
        // The helper brings a Vector3 binder of its own, which has to give way without an error,
        // while its other binders are still registered. The explicit attempt on the next line
        // shows the refusal as a false return.
        RegisterValueTypeBinderHelper::HelperRegister(d);
        EXPECT_FALSE(d.RegisterValueTypeBinder(Vector3Binder::TYPE, std::make_unique<Vector3Binder>()));
    });
    // Both binders are registered under the same type name, so only the class of the object found
    // tells which one won.
    EXPECT_NE(dynamic_cast<AnswerBinder*>(domain->FindValueTypeBinder(Vector3Binder::TYPE)), nullptr);
    EXPECT_EQ(Native(*domain, "Vector3.Vector3_Dot", PLAIN), Bits(42.0f));
    // The later Vector3Binder registered none of its redirections.
    EXPECT_THROW(Native(*domain, "Vector3.Vector3_Add", PLAIN), script::ScriptException);
    // The helper's other binders are in force and use the first Vector3 binder.
    auto plain = MakeDomain("Plain");
    // AnswerBinder inherits what the Quaternion binder needs to read and return a Vector3, so this
    // product matches the plain domain's although the dot product does not.
    EXPECT_EQ(Native(*domain, "Quaternion.Quaternion_Multiply2", ROTATIONS),
              Api(*plain, "Quaternion.Quaternion_Multiply2", ROTATIONS));
    // The first binder did not take the API's calls, so the API's own
    // arithmetic still serves scripts.
    EXPECT_EQ(Api(*domain, "Vector3.Vector3_Dot", PLAIN), Api(*plain, "Vector3.Vector3_Dot", PLAIN));
}

TEST_F(ValueTypeBindersTest, ABinderCallWithoutItsBinderFailsInTheScript) {
    auto plain = MakeDomain("Plain");
    try {
        Native(*plain, "Vector3.Vector3_Add", PLAIN);
        FAIL() << "no exception";
    } catch (const script::ScriptException& error) {
        // A missing binder is reported as an invalid operation, which tells it apart from the
        // InvalidCastException that a wrongly boxed operand raises.
        EXPECT_EQ(error.TypeName(), "System.InvalidOperationException");
        EXPECT_NE(error.Message().find("value-type binder"), std::string::npos) << error.Message();
    }
}

}  // namespace

}  // namespace rovane::script
