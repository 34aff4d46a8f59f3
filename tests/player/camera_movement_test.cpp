/*
 * Drives CameraMovement through a small world with two fixed view poses, stepping frames and
 * reading back the view index and the camera's transform. CameraWorld loads the scene, takes the
 * camera from its singleton and runs one step before the test body starts. View changes go through
 * ChangeCameraAngle, whose first call acts at once while later ones wait for their delay, so
 * several tests spend that first call before checking a delayed one.
 */
#include "headless_world.h"
#include "player/camera_movement.h"

#include <algorithm>
#include <gtest/gtest.h>

using game::CameraMovement;

namespace
{
struct CameraWorld : HeadlessWorld
{
    CameraMovement* camera = nullptr;
    CameraWorld()
    {
        EXPECT_TRUE(load_text(R"({"objects": [
            {"name": "Side", "id": "side", "transform": {"position": [10, 2, 0], "rotation": [0, -90, 0]}},
            {"name": "Back", "id": "back", "transform": {"position": [0, 4, -12]}},
            {"name": "Main Camera", "tag": "MainCamera",
             "components": [{"type": "CameraMovement", "cameraRefs": ["#side", "#back"]}]}]})"))
            << all_errors();
        camera = CameraMovement::instance.get();
        step();
    }
};
} // namespace

TEST(CameraMovement, TheFirstViewIsTakenAtOnceALaterOneAfterItsDelay)
{
    CameraWorld w;
    w.camera->ChangeCameraAngle(1, 0.5f);
    EXPECT_EQ(w.camera->GetSideIndex(), 1);
    EXPECT_FALSE(w.camera->settingCameraAtStart);
    w.camera->ChangeCameraAngle(0, 0.5f);
    // At 60 steps a second the 0.5 s delay is 30 steps: after 29 the old view still holds, and the
    // next step switches it.
    w.step(29);
    EXPECT_EQ(w.camera->GetSideIndex(), 1);
    w.step(1);
    EXPECT_EQ(w.camera->GetSideIndex(), 0);
}

TEST(CameraMovement, APendingChangeWaitsWhilePaused)
{
    CameraWorld w;
    w.camera->ChangeCameraAngle(0, 0.5f);
    w.camera->ChangeCameraAngle(1, 0.5f);
    w.step(10);
    w.world.time().set_time_scale(0);
    w.step(300);
    EXPECT_EQ(w.camera->GetSideIndex(), 0);
    w.world.time().set_time_scale(1);
    // Only unpaused steps count: 10 before the pause and 19 here make 29, one short of the 30 that
    // 0.5 s needs. The 300 paused steps add nothing.
    w.step(19);
    EXPECT_EQ(w.camera->GetSideIndex(), 0);
    w.step(1);
    EXPECT_EQ(w.camera->GetSideIndex(), 1);
}

TEST(CameraMovement, GlidesATenthOfTheWayEachFrame)
{
    CameraWorld w;
    platform::Transform& t = w.camera->transform();
    t.set_position({0, 0, 0});
    w.camera->ChangeCameraAngle(1, 0);
    w.step();
    // One frame covers a tenth of the way from 0 to -12, hence -1.2. After 200 more frames the
    // remaining distance has shrunk by 0.9 each time and is negligible.
    EXPECT_NEAR(t.position().z, -1.2f, 1e-4f);
    w.step(200);
    EXPECT_NEAR(glm::distance(t.position(), platform::vec3(0, 4, -12)), 0, 1e-3f);
    w.camera->ChangeCameraAngle(0, 0);
    w.step(200);
    // The side view's yaw of -90 is read back as 270.
    EXPECT_NEAR(t.euler_angles().y, 270, 0.01f);
}

TEST(CameraMovement, AShakeWobblesAcrossTheViewAndSettlesBackOnTheGlide)
{
    CameraWorld w;
    w.step(200); // at rest on the side view
    platform::Transform& t = w.camera->transform();
    const platform::vec3 rest = t.position();
    w.camera->shake(1);
    float widest = 0;
    for (int i = 0; i < 20; ++i)
    {
        w.step();
        widest = std::max(widest, glm::distance(t.position(), rest));
        // The side view looks down -x: the wobble stays across it, never along it.
        EXPECT_NEAR(t.position().x, rest.x, 1e-3f);
    }
    EXPECT_GT(widest, 0.1f);
    EXPECT_LE(widest, w.camera->tuning.strength * 1.3f);
    w.step(20); // past the shake's 0.45 s
    EXPECT_LT(glm::distance(t.position(), rest), 1e-3f) << "no drift left behind";
}
