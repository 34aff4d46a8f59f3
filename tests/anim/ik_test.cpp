/*
 * Checks the two-bone limb solver and the aim rotation as plain geometry, without a world. The
 * solver gives both new joint positions and the rotations that lead there, so the tests apply the
 * rotations to the old bones and compare the two. The aim tests turn an axis by the result and
 * compare it with the direction to the target.
 */
#include "platform/anim/ik.h"

#include <gtest/gtest.h>

namespace
{
using namespace platform;

void expect_near(vec3 a, vec3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// An arm of two unit bones along +x from the origin, bent towards -z for the hint.
struct Arm
{
    vec3 root{0, 0, 0}, mid{1, 0, 0}, tip{2, 0, 0}, hint{1, 0, -1};
};

TEST(TwoBoneIk, PutsTheTipOnAReachableTarget)
{
    Arm arm;
    // Two unit bones reach up to a distance of 2; the last target, at 1.99, leaves the arm almost
    // straight.
    const vec3 targets[] = {{1, 1, 0}, {0.5f, 0.2f, 0.3f}, {-1, 0.5f, 0.5f}, {0, 0, 1.99f}};
    for (vec3 target : targets)
    {
        SCOPED_TRACE(target.x);
        TwoBoneSolution s = solve_two_bone(arm.root, arm.mid, arm.tip, target, arm.hint);
        EXPECT_TRUE(s.reached);
        expect_near(s.tip, target);
        // The bones keep their lengths, and applying the rotations lands the joints there.
        EXPECT_NEAR(glm::length(s.mid - arm.root), 1, 1e-4f);
        EXPECT_NEAR(glm::length(s.tip - s.mid), 1, 1e-4f);
        vec3 mid = arm.root + s.upper * (arm.mid - arm.root);
        // The order matters: the upper rotation carries the lower bone along, and the lower
        // rotation then turns it further.
        vec3 tip = mid + s.lower * (s.upper * (arm.tip - arm.mid));
        expect_near(mid, s.mid);
        expect_near(tip, target);
    }
}

TEST(TwoBoneIk, BendsTowardsTheHint)
{
    Arm arm;
    TwoBoneSolution s = solve_two_bone(arm.root, arm.mid, arm.tip, {1.2f, 0, 0}, arm.hint);
    // The joint sits 0.6 along the line to the target and sqrt(1 - 0.36) = 0.8 to the side, so z
    // is about -0.8.
    EXPECT_LT(s.mid.z, -0.5f);
    s = solve_two_bone(arm.root, arm.mid, arm.tip, {1.2f, 0, 0}, {1, 0, 1});
    EXPECT_GT(s.mid.z, 0.5f);
}

TEST(TwoBoneIk, PointsStraightAtAnUnreachableTarget)
{
    Arm arm;
    vec3 target{0, 10, 0};
    TwoBoneSolution s = solve_two_bone(arm.root, arm.mid, arm.tip, target, arm.hint);
    EXPECT_FALSE(s.reached);
    expect_near(s.mid, {0, 1, 0});
    expect_near(s.tip, {0, 2, 0});
    vec3 tip =
        arm.root + s.upper * (arm.mid - arm.root) + s.lower * (s.upper * (arm.tip - arm.mid));
    expect_near(tip, {0, 2, 0});
}

TEST(AimRotation, PointsTheAxisAtTheTarget)
{
    quat q = aim_rotation({1, 1, 1}, quat(1, 0, 0, 0), {1, 1, 5});
    expect_near(q * kForward, {0, 0, 1});
    q = aim_rotation({0, 0, 0}, quat(1, 0, 0, 0), {3, 0, 0});
    expect_near(q * kForward, {1, 0, 0});
    // Forward alone leaves the roll around it open, so up is checked too.
    expect_near(q * kUp, {0, 1, 0});
    // Another aim axis, and half weight.
    q = aim_rotation({0, 0, 0}, quat(1, 0, 0, 0), {0, 0, -2}, kRight);
    expect_near(q * kRight, {0, 0, -1});
    // Half of the 90 degree turn from +z to +x is 45 degrees, midway between the axes.
    q = aim_rotation({0, 0, 0}, quat(1, 0, 0, 0), {1, 0, 0}, kForward, kUp, 0.5f);
    expect_near(q * kForward, glm::normalize(vec3(1, 0, 1)));
    // A target on the position changes nothing.
    quat current = euler(10, 20, 30);
    q = aim_rotation({2, 2, 2}, current, {2, 2, 2});
    // A dot product of 1 between unit quaternions means the same rotation.
    EXPECT_NEAR(glm::dot(q, current), 1, 1e-6f);
}
} // namespace
