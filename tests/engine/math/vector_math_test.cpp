/*
 * Checks vector and quaternion arithmetic against small values that can be worked out by hand.
 * Vectors are compared with their own tolerant ==, and results of rotations mostly with an
 * explicit margin, since trigonometry adds rounding.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace rovane::engine {

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

TEST(VectorMathTest, Vector2DotAndConversions) {
    EXPECT_FLOAT_EQ(Vector2::Dot({1, 2}, {3, 4}), 11);
    // Narrowing drops z, and widening fills it with 0.
    EXPECT_EQ(Vector2(Vector3{1, 2, 3}), (Vector2{1, 2}));
    EXPECT_EQ((Vector2{1, 2}.ToVector3()), (Vector3{1, 2, 0}));
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5);
}

TEST(VectorMathTest, Vector3Operations) {
    EXPECT_EQ(Vector3::Cross({1, 0, 0}, {0, 1, 0}), (Vector3{0, 0, 1}));
    EXPECT_FLOAT_EQ((Vector3{3, 4, 0}).magnitude(), 5);
    EXPECT_EQ((Vector3{0, 0, 2}).normalized(), (Vector3{0, 0, 1}));
    // A length of 1e-7 counts as zero: the result is the zero vector, not a division by a tiny
    // number.
    EXPECT_EQ((Vector3{1e-7f, 0, 0}).normalized(), Vector3::zero());
    EXPECT_EQ((2.0f * Vector3{1, 2, 3} / 2.0f), (Vector3{1, 2, 3}));
    // Equality tolerates rounding but not a real difference.
    EXPECT_EQ((Vector3{1, 1, 1}), (Vector3{1 + 1e-7f, 1, 1}));
    EXPECT_NE((Vector3{1, 1, 1}), (Vector3{1.001f, 1, 1}));
}

TEST(VectorMathTest, RotationsTurnVectors) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    // Angles are in degrees. A quarter turn about y takes +x to -z, about x it takes +y to +z, and
    // about z it takes +x to +y.
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {{0, 90, 0}, {1, 0, 0}, {0, 0, -1}},
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 turned = Quaternion::Euler(c.euler) * c.input;
        EXPECT_NEAR(turned.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(turned.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(turned.z, c.expected.z, 1e-5f);
    }
    EXPECT_EQ((Quaternion::identity() * Vector3{4, 5, 6}), (Vector3{4, 5, 6}));
}

TEST(VectorMathTest, EulerAnglesRoundTripAndAngle) {
    // The angles stay clear of 90 degrees, where different Euler triples can describe the same
    // rotation.
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    const Vector3 angles = q.eulerAngles();
    EXPECT_NEAR(angles.x, 30, 1e-3f);
    EXPECT_NEAR(angles.y, 45, 1e-3f);
    EXPECT_NEAR(angles.z, 60, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90, 1e-3f);
    EXPECT_TRUE(q == Quaternion::Euler(angles));
    EXPECT_TRUE(Quaternion::identity() != q);
}

}  // namespace

}  // namespace rovane::engine
