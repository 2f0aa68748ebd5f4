// Vector3 arithmetic, its text form and the scalar helpers, on the figures the game depends on.
#include "geometry/vector3.h"

#include <gtest/gtest.h>
#include <cmath>

TEST(Vector3, ToTextWritesSevenSignificantDigits) {
    EXPECT_EQ(toText(Vector3(504, 19, 520)), "(504, 19, 520)");
    EXPECT_EQ(toText(Vector3(0.1f, -2.5f, 0.00000001f)), "(0.1, -2.5, 1e-08)");
    // The input has nine digits, so this case shows the rounding to 1.234568 and the switch to an
    // exponent.
    EXPECT_EQ(toText(Vector3(123456789, 0, 0)), "(1.234568e+08, 0, 0)");
}

TEST(Vector3, FloorCrossAndDivisionByZero) {
    Vector3 f = floorOf(Vector3(-0.5f, 0.5f, -1));
    // Vector3's == yields -1 for equal and 0 for unequal, so the tests compare with those numbers,
    // not with true.
    EXPECT_EQ(f == Vector3(-1, 0, -1), -1);

    EXPECT_EQ(cross(Vector3(1, 0, 0), Vector3(0, 1, 0)) == Vector3(0, 0, 1), -1);
    EXPECT_EQ(cross(Vector3(1, 2, 3), Vector3(2, 4, 6)) == Vector3(0, 0, 0), -1);

    Vector3 v(1, 2, 3);
    v /= 0;
    EXPECT_TRUE(std::isinf(v.x) && v.x > 0 && std::isinf(v.y) && std::isinf(v.z));
    Vector3 w = Vector3(0, 1, 0) / 0;
    // Division has no guard against zero: 0 / 0 gives NaN and 1 / 0 infinity, component by
    // component.
    EXPECT_TRUE(std::isnan(w.x) && std::isinf(w.y) && std::isnan(w.z));
    EXPECT_EQ(length(Vector3()), 0.0f);
    EXPECT_EQ(Vector3(1, 2, 3) == Vector3(1, 2, 4), 0);
}

TEST(Vector3, InPlaceOperationsChain) {
    Vector3 v(1, 2, 3);
    (v += Vector3(1, 1, 1)) *= 2;
    // (1 + 1) * 2 = 4 reaches v only because += returns v itself; a returned copy would leave (2,
    // 3, 4).
    EXPECT_EQ(v == Vector3(4, 6, 8), -1);
    EXPECT_EQ((2.0f * v) == (v * 2.0f), -1);
}

TEST(ScalarHelpers, FloorModTakesTheSignOfTheDivisor) {
    // -1 - 4 * floor(-1 / 4) = -1 + 4 = 3, where C's remainder would give -1.
    EXPECT_EQ(floorMod(-1, 4), 3.0f);
    EXPECT_EQ(floorMod(5, -4), -3.0f);
}

TEST(ScalarHelpers, WrapAngleKeepsItsMixedPrecision) {
    struct Case {
        float in, out;
    } cases[] = {
        {4.0f, -2.2831857f},
        {-4.0f, 2.2831852f},
        {10.0f, -2.5663707f},
        {(float)-3.14159265358979, 3.1415925f},
        {(float)3.14159265358979, 3.1415925f},
        {0.0f, 8.742278e-08f},
    };
    for (auto c : cases) EXPECT_FLOAT_EQ(wrapAngle(c.in), c.out) << c.in;
    // Zero comes back as about 8.7e-08, the gap between pi as a float and as a double.
    EXPECT_NE(wrapAngle(0), 0.0f);
}

TEST(ScalarHelpers, OrientSignAndRotatePair) {
    Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_EQ(orientSign(a, b, c), -1);
    EXPECT_EQ(orientSign(a, c, b), 1);
    EXPECT_EQ(orientSign(a, b, Vector3(5, 0, 9)), 0); // z is ignored

    float p = 1, q = 0;
    // A quarter turn, cosine before sine; q must be worked out from the old p, or it would end as
    // 0.
    rotatePair(p, q, 0, 1);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(q, 1.0f);
}
