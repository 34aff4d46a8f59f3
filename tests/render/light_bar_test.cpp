// The police light bar: every police car and bike carries it, and its red and blue glows take
// turns on screen.
#include "game_world.h"
#include "offscreen.h"
#include "platform/anim/animation.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/render/bitmap.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace
{
// The light bar's object in a template, found by its flashing clip; null when it has none.
const Object* light_bar_of(const Object& unit)
{
    std::vector<Animation*> anims;
    unit.get_components_in_children(anims, true);
    for (const Animation* a : anims)
        if (a->object().name == "LightBar" &&
            std::any_of(a->clips.begin(), a->clips.end(),
                        [](const AnimationClip& c) { return c && c->name == "Flash"; }))
            return &a->object();
    return nullptr;
}
} // namespace

TEST(LightBar, EveryPoliceCarAndBikeCarriesOne)
{
    {
        Services services;
        GameDataFolder data("light-bar", services);
        World world{services};
        AssetLibrary assets(GW_SOURCE_DIR "/assets");
        install_scene_builder(world, assets);
        for (const char* unit :
             {"enemy_car", "enemy_car_medium", "enemy_bike", "enemy_bike_medium"})
        {
            SCOPED_TRACE(unit);
            std::vector<std::string> errors;
            const Object* tmpl = assets.prefab(world, unit, errors);
            ASSERT_TRUE(tmpl) << (errors.empty() ? "" : errors[0]);
            const Object* bar = light_bar_of(*tmpl);
            ASSERT_TRUE(bar);
            EXPECT_TRUE(bar->active_self());
            EXPECT_TRUE(bar->find_child("Red") && bar->find_child("Blue"));
        }
    }
}

// The bar alone in front of a grey wall, seen head on: a quarter period in, the red lamp's side
// glows red and the blue side shows the wall; half a period later it is the other way round.
TEST(LightBar, RedAndBlueGlowsTakeTurnsOnScreen)
{
    {
        Services services;
        GameDataFolder data("light-bar-flash", services);
        World world{services};
        AssetLibrary assets(GW_SOURCE_DIR "/assets");
        install_scene_builder(world, assets);
        std::vector<std::string> errors;
        ASSERT_TRUE(assets.build_scene_text(world, R"({"objects": [
            {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -4]},
             "components": [{"type": "Camera", "fieldOfView": 50}]},
            {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
            {"name": "Wall", "transform": {"position": [0, 0, 3], "scale": [20, 20, 1]},
             "components": [{"type": "MeshRenderer", "mesh": "box",
              "sharedMaterials": [{"color": [0.3, 0.3, 0.3]}]}]},
            {"prefab": "light_bar"}
        ]})",
                                            "light_bar.json", errors))
            << (errors.empty() ? "" : errors[0]);
        Object* bar = world.find("LightBar");
        ASSERT_TRUE(bar);
        const Animation* flash = bar->get_component<Animation>();
        ASSERT_TRUE(flash && flash->current());
        const double period = flash->current()->length;
        ASSERT_GT(period, 0);

        auto backend = attach_offscreen(world);
        ASSERT_TRUE(backend);
        // The lamps sit half a unit either side of the centre: sample a little further out,
        // where only one lamp's glow reaches.
        const int w = backend->width(), h = backend->height();
        const int left = w / 2 - w / 8, right = w / 2 + w / 8;
        const double dt = period / 40;
        for (auto [steps, red_on] : {std::pair{10u, true}, {30u, false}})
        {
            SCOPED_TRACE(testing::Message() << "at " << steps << "/40 of the period");
            while (world.time().frame_count() < steps)
                world.frame(dt);
            const Bitmap shot = last_frame(*backend, world, "light_bar");
            ASSERT_FALSE(shot.empty());
            const Rgba8 l = shot.at(left, h / 2), r = shot.at(right, h / 2);
            SCOPED_TRACE(testing::Message()
                         << "left " << int(l.r) << "," << int(l.g) << "," << int(l.b) << " right "
                         << int(r.r) << "," << int(r.g) << "," << int(r.b));
            EXPECT_EQ(l.r > l.b + 60, red_on);
            EXPECT_EQ(r.b > r.r + 60, !red_on);
        }
    }
}
