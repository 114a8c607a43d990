/*
 * Fixes the conventions the math helpers share: +x is right, +y is up, +z is forward, and angles
 * are in degrees. Cross products and single turns settle the axes first, and the look, Euler and
 * matrix tests build on them. Results that must land on a target are compared exactly; computed
 * ones get a tolerance, and quaternions mostly go through Approximately, because two of opposite
 * sign can be the same turn.
 */
#include <gtest/gtest.h>

#include "core/Math.h"
#include "support/ExpectMath.h"

using namespace qw;
using qw::test::ExpectVec;

TEST(Axes, CrossOfForwardAndUpPointsLeftSoItsNegationIsRightOfTravel) {
  // (0,0,1) x (0,1,0) has x = 0*0 - 1*1 = -1, which is left, hence the minus sign wherever a
  // right-hand side is wanted.
  ExpectVec({-1, 0, 0}, Math::Cross(Dir::Forward, Dir::Up));
  ExpectVec(Dir::Right, -Math::Cross(Dir::Forward, Dir::Up));
  // Travelling along +x, the right-hand side is -z.
  ExpectVec({0, 0, -1}, -Math::Cross(Dir::Right, Dir::Up));
}

TEST(Rotation, PositiveTurnAboutUpTakesForwardTowardsRight) {
  ExpectVec(Dir::Right, Math::AngleAxis(90, Dir::Up) * Dir::Forward);
  // A positive turn about right therefore pitches the nose down.
  ExpectVec(Dir::Down, Math::AngleAxis(90, Dir::Right) * Dir::Forward);
  ExpectVec(Dir::Up, Math::AngleAxis(90, Dir::Forward) * Dir::Right);
}

TEST(LookRotation, MapsForwardOntoTheDirectionAndKeepsWorldUp) {
  // None of these has unit length, so LookRotation has to normalise, and none is vertical, which
  // would leave no cross product with up to take the side axis from.
  const Vec3 directions[] = {{0, 0, 1}, {1, 0, 0}, {0.3f, -0.2f, -1}, {-2, 0.5f, 0.1f}};
  for (const Vec3& d : directions) {
    Quat q = Math::LookRotation(d);
    ExpectVec(Math::Normalized(d), q * Dir::Forward);
    // No bank: the side axis stays horizontal and the up axis leans towards world up.
    EXPECT_NEAR(0.0f, (q * Dir::Right).y, 1e-5f);
    EXPECT_GT((q * Dir::Up).y, 0.0f);
    ExpectVec(Math::Normalized(-Math::Cross(d, Dir::Up)), q * Dir::Right);
  }
}

TEST(LookRotation, DegenerateDirections) {
  EXPECT_TRUE(Math::Approximately(kIdentity, Math::LookRotation(Dir::Zero)));
  // Straight up: forward becomes up and world right stays the side axis.
  Quat up = Math::LookRotation(Dir::Up);
  ExpectVec(Dir::Up, up * Dir::Forward);
  ExpectVec(Dir::Right, up * Dir::Right);
  // With forward at +y and right kept at +x, the up axis can only be -z.
  ExpectVec(Dir::Back, up * Dir::Up);
  Quat down = Math::LookRotation(Dir::Down);
  ExpectVec(Dir::Down, down * Dir::Forward);
  ExpectVec(Dir::Forward, down * Dir::Up);
}

TEST(Euler, AppliesZThenXThenY) {
  Quat q = Math::Euler(30, 40, 50);
  // The rightmost factor acts on a vector first: 50 about z, then 30 about x, then 40 about y.
  Quat manual = Math::AngleAxis(40, Dir::Up) * Math::AngleAxis(30, Dir::Right) * Math::AngleAxis(50, Dir::Forward);
  EXPECT_TRUE(Math::Approximately(manual, q));
  ExpectVec({0, 90, 0}, Math::EulerAngles(Math::AngleAxis(90, Dir::Up)), 1e-3f);
  // Angles come back in 0 to 360, so -90 reads as 270.
  ExpectVec({0, 270, 0}, Math::EulerAngles(Math::AngleAxis(-90, Dir::Up)), 1e-3f);
}

TEST(Euler, RoundTripsIncludingGimbalLock) {
  // With x at 90 or 270 the y and z turns share one axis, so many triples give the same rotation.
  // That is why the loop compares rotations and not the angles themselves.
  const Vec3 angles[] = {{0, 0, 0},    {10, 20, 30}, {350, 185, 95}, {80, 300, 10},
                         {271, 45, 0}, {90, 30, 0},  {270, 10, 0}};
  for (const Vec3& e : angles) {
    Quat q = Math::Euler(e);
    Vec3 back = Math::EulerAngles(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(Math::Approximately(q, Math::Euler(back))) << e.x << "," << e.y << "," << e.z;
  }
}

TEST(RotateTowards, StepsByAtMostTheLimitAndArrivesExactly) {
  Quat from = kIdentity;
  Quat to = Math::AngleAxis(100, Dir::Up);
  Quat step = Math::RotateTowards(from, to, 30);
  EXPECT_NEAR(30.0f, Math::Angle(from, step), 1e-2f);
  EXPECT_NEAR(70.0f, Math::Angle(step, to), 1e-2f);
  Quat q = from;
  // Steps reach 30, 60 and 90; the last has only 10 left, less than the limit, and must return the
  // target itself.
  for (int i = 0; i < 4; ++i) q = Math::RotateTowards(q, to, 30);
  EXPECT_EQ(to, q);  // bit-exact, so callers can compare with ==
}

TEST(Interpolation, QuaternionsTakeTheShortArc) {
  Quat a = Math::AngleAxis(170, Dir::Up);
  Quat b = Math::AngleAxis(-170, Dir::Up);
  // Half way between 170 and -170 the short way round is 180, not 0.
  for (Quat mid : {Math::Slerp(a, b, 0.5f), Math::Lerp(a, b, 0.5f)}) ExpectVec(Dir::Back, mid * Dir::Forward, 1e-4f);
  EXPECT_TRUE(Math::Approximately(b, Math::Slerp(a, b, 3.0f)));  // t is clamped
}

TEST(MoveTowards, FloatsVectorsAndColoursArriveExactly) {
  EXPECT_FLOAT_EQ(0.5f, Math::MoveTowards(0.0f, 2.0f, 0.5f));
  // 1.9 + 0.5 would overshoot, so the target comes back unchanged.
  EXPECT_EQ(2.0f, Math::MoveTowards(1.9f, 2.0f, 0.5f));
  EXPECT_FLOAT_EQ(1.5f, Math::MoveTowards(2.0f, 0.0f, 0.5f));
  ExpectVec({3, 0, 0}, Math::MoveTowards(Vec3(0), Vec3(10, 0, 0), 3));
  Vec3 target(0.1f, 0.2f, 0.3f);
  EXPECT_EQ(target, Math::MoveTowards(Vec3(0.1f, 0.2f, 0.29f), target, 1));
  RGBA c = Math::MoveTowards(RGBA(0, 0, 0, 0), RGBA(1, 1, 1, 1), 1.0f);  // distance 2: half way
  EXPECT_FLOAT_EQ(0.5f, c.r);
  EXPECT_FLOAT_EQ(0.5f, c.a);
  // Distance and step are both 0 here; dividing by that distance would give NaN.
  EXPECT_EQ(RGBA(1, 0, 0, 1), Math::MoveTowards(RGBA(1, 0, 0, 1), RGBA(1, 0, 0, 1), 0));
}

TEST(Angles, DeltaAngleIsTheShortSignedTurn) {
  struct Case {
    float from, to, delta;
  };
  // The difference is wrapped by whole turns: 10 - 350 = -340 becomes 20, and 190 becomes -170. An
  // exact half turn from 0 to 180 stays positive.
  const Case cases[] = {{10, 30, 20}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 190, -170}, {720, 0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(c.delta, Math::DeltaAngle(c.from, c.to), 1e-4f) << c.from << "->" << c.to;
}

TEST(Scalars, ClampedLerpAndInverseLerp) {
  EXPECT_EQ(10.0f, Math::Lerp(0, 10, 1.5f));
  EXPECT_EQ(0.0f, Math::Lerp(0, 10, -1));
  EXPECT_EQ(15.0f, Math::LerpUnclamped(0, 10, 1.5f));
  EXPECT_FLOAT_EQ(0.25f, Math::InverseLerp(10, 20, 12.5f));
  // (30 - 20 + 10) / 10 is 2, clamped to 1.
  EXPECT_EQ(1.0f, Math::InverseLerp(10, 20, 30));
  EXPECT_EQ(0.0f, Math::InverseLerp(5, 5, 5));  // an empty range answers 0, not NaN
}

TEST(Approximately, VectorsWithinOneHundredThousandth) {
  EXPECT_TRUE(Math::Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000009f)));
  EXPECT_FALSE(Math::Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.00002f)));
  EXPECT_TRUE(Math::Approximately(1000000.0f, 1000000.5f));  // relative for large numbers
  // Near 1 a gap of 0.00001 is already too wide for scalars, though 0.5 passes at a million.
  EXPECT_FALSE(Math::Approximately(1.0f, 1.00001f));
  // q and -q are the same turn.
  Quat q = Math::Euler(10, 20, 30);
  EXPECT_TRUE(Math::Approximately(q, -q));
}

TEST(Matrices, TRSComposesScaleThenRotationThenTranslation) {
  Mat4 m = Math::TRS({1, 2, 3}, Math::AngleAxis(90, Dir::Up), {2, 1, 1});
  ExpectVec({1, 2, 1}, Math::TransformPoint(m, {1, 0, 0}));  // x scaled to 2, turned to -z, moved
  // A vector gets the scale and the turn but not the translation: (2,0,0) turns to (0,0,-2).
  ExpectVec({0, 0, -2}, Math::TransformVector(m, {1, 0, 0}));
}
