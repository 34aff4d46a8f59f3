/*
 * Checks the camera conversions and the built-in meshes directly, without a world or a window.
 * Points worked out by hand are projected to pixels, with y counted upwards from the bottom edge
 * and the depth as the third number. Rays cast from pixels are then projected back, so the two
 * conversions have to agree with each other. The last test compares the bounds of the built-in
 * meshes with a table and makes sure that their indices stay inside the vertex list.
 */
#include "platform/mesh/mesh.h"
#include "platform/render/camera_math.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace
{
using namespace platform;

CameraPose pose_at(glm::vec3 position, glm::quat rotation)
{
    CameraPose c;
    c.position = position;
    c.rotation = rotation;
    c.fov_degrees = 90; // tan(45) = 1 keeps the hand computations simple
    c.near_plane = 0.5f;
    c.far_plane = 100;
    c.screen = {1280, 720};
    return c;
}

TEST(CameraMath, WorldToScreenHandCases)
{
    // Camera at (1, 2, 3), turned 90 degrees about y: it looks along +x, its right is -z.
    CameraPose c = pose_at({1, 2, 3}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // At 90 degrees half the view is as high as the point is deep. The point (5, 6, 3) is 4 ahead
    // and 4 up, which is the top edge, 720. The point (3, 1, 3) is 2 ahead and 1 down, half of the
    // lower half: 360 - 180 = 180.
    struct Case
    {
        glm::vec3 world;
        glm::vec3 screen; // x, y pixels, depth
    } cases[] = {
        {{11, 2, 3}, {640, 360, 10}},                   // on the optical axis: the centre
        {{5, 6, 3}, {640, 720, 4}},                     // 45 degrees up: the top edge
        {{5, 2, 3 - 4 * 16.0f / 9.0f}, {1280, 360, 4}}, // right edge at aspect 16:9
        {{3, 1, 3}, {640, 180, 2}},                     // half way down at depth 2
        {{3, 0, 3}, {640, 0, 2}},                       // 45 degrees down: the bottom edge
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.world.x << "," << k.world.y << "," << k.world.z);
        glm::vec3 s = world_to_screen(c, k.world);
        EXPECT_NEAR(s.x, k.screen.x, 0.05f);
        EXPECT_NEAR(s.y, k.screen.y, 0.05f);
        EXPECT_NEAR(s.z, k.screen.z, 1e-4f);
    }
    // Behind the camera the depth says so.
    EXPECT_LT(world_to_screen(c, {-5, 2, 3}).z, 0);
}

TEST(CameraMath, RayThroughCentreIsForwardAndRaysRoundTrip)
{
    CameraPose c = pose_at({0, 5, -10}, glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    ScreenRay centre = screen_point_to_ray(c, {640, 360});
    glm::vec3 forward = c.rotation * glm::vec3(0, 0, 1);
    // Both vectors have length 1, so a dot product of 1 means the same direction. The next check
    // puts the ray's start on the near plane, not at the camera.
    EXPECT_NEAR(glm::dot(centre.direction, forward), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(centre.origin - (c.position + forward * c.near_plane)), 0, 1e-4f);
    EXPECT_LT(forward.y, 0); // pitching down about x looks down

    const glm::vec2 pixels[] = {{0, 0}, {1280, 720}, {100, 650}, {900, 20}};
    for (glm::vec2 p : pixels)
    {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        ScreenRay r = screen_point_to_ray(c, p);
        // Each point along a ray falls on the same pixel, so the distance 37 is free to choose as
        // long as it lies in front of the camera.
        glm::vec3 back = world_to_screen(c, r.origin + r.direction * 37.0f);
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
    }
}

TEST(Meshes, BuiltinsAreClosedAndSizedAsDocumented)
{
    struct Case
    {
        const char* name;
        glm::vec3 min, max;
    } cases[] = {
        {"box", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"Cube", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"sphere", glm::vec3(-0.5f), glm::vec3(0.5f)},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"cone", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const MeshData* m = builtin_mesh(k.name);
        ASSERT_NE(m, nullptr);
        // Three indices make a triangle, so a remainder would mean a broken one.
        EXPECT_EQ(m->indices.size() % 3, 0u);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(m->bounds_min[a], k.min[a], 1e-3f);
            EXPECT_NEAR(m->bounds_max[a], k.max[a], 1e-3f);
        }
        for (uint32_t i : m->indices)
            ASSERT_LT(i, m->vertices.size());
    }
    // An unknown name gives null, so callers have to check the result before using it.
    EXPECT_EQ(builtin_mesh("teapot"), nullptr);
}
} // namespace
