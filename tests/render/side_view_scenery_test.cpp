// The side view looks across the road from beyond its right edge: whatever scenery the road pieces
// carry on that side passes between the camera and the fight, so none of it may reach into the
// sight lines to the units fighting there.
#include "enemies/enemy_crowd_handler.h"
#include "enemies/parallax_movement.h"
#include "platform/render/mesh_renderer.h"
#include "run_scene_world.h"

#include <algorithm>
#include <gtest/gtest.h>

using platform::vec3;

TEST(SideViewScenery, NothingOnTheCameraSideRisesIntoTheSightLinesToTheFight)
{
    RunSceneWorld run("side_view_scenery");
    ASSERT_EQ(run.error, "");
    platform::World& world = run.world;
    const platform::Object* camera = world.find("SideView");
    ASSERT_TRUE(camera);
    const vec3 eye = camera->transform().position();

    // The fight's lane on the camera's side: the furthest out any side-view unit starts or stops.
    auto* crowd = world.find_object_of_type<game::EnemyCrowdHandler>();
    ASSERT_TRUE(crowd);
    float lane = -1e9f;
    for (const auto& view : crowd->viewViseWavePositionPatterns)
        if (view.Name == "Side view")
            for (const auto& pattern : view.wavePatternModuleDatas)
                for (const auto* points : {&pattern.startPosPoints, &pattern.targetPosPoints})
                    for (const auto& p : *points)
                        lane = std::max(lane, p->transform().position().x);
    ASSERT_GT(lane, 0) << "no side-view unit positions";
    ASSERT_GT(eye.x, lane) << "the side camera looks from the lane's side of the road";
    // Sight lines end on a unit's lower body; what stays below them hides at most its wheels.
    constexpr float kLowerBody = 0.5f;
    auto sight_line_at = [&](float x) {
        return eye.y - (eye.y - kLowerBody) * (eye.x - x) / (eye.x - lane);
    };

    std::vector<game::ParallaxMovement*> pieces;
    world.find_objects_of_type(pieces);
    ASSERT_FALSE(pieces.empty());
    int checked = 0;
    for (const game::ParallaxMovement* piece : pieces)
    {
        std::vector<platform::MeshRenderer*> meshes;
        piece->object().get_components_in_children(meshes, true);
        for (const platform::MeshRenderer* r : meshes)
        {
            const platform::MeshData* mesh = r->mesh_data();
            ASSERT_TRUE(mesh);
            // The road moves along z only, so each piece's extent across and up is what matters.
            const glm::mat4 m = r->transform().local_to_world();
            vec3 lo(1e9f), hi(-1e9f);
            for (int corner = 0; corner < 8; ++corner)
            {
                const vec3 c((corner & 1) ? mesh->bounds_max.x : mesh->bounds_min.x,
                             (corner & 2) ? mesh->bounds_max.y : mesh->bounds_min.y,
                             (corner & 4) ? mesh->bounds_max.z : mesh->bounds_min.z);
                const vec3 w = vec3(m * glm::vec4(c, 1));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
            if (hi.x < lane || lo.x >= eye.x)
                continue; // beyond the fight, or behind the camera
            ++checked;
            const float nearest = std::max(lo.x, lane); // where the sight lines run lowest
            EXPECT_LE(hi.y, sight_line_at(nearest))
                << r->object().path() << " spans x " << lo.x << ".." << hi.x << " up to " << hi.y;
        }
    }
    EXPECT_GT(checked, 0);
}
