// A wave car's movement: the run-in along the road, then the glide after its target point.
#include "enemies/car_animation_movement.h"
#include "headless_world.h"

#include <gtest/gtest.h>

using namespace game;
using platform::vec3;

namespace
{
struct Car
{
    HeadlessWorld w;
    explicit Car(float scenery_speed)
    {
        EXPECT_TRUE(w.load_text(R"({"objects": [
            {"name": "Parallax", "components": [{"type": "ParallaxHandler", "speedMultiplier": )" +
                                std::to_string(scenery_speed) + R"(}]},
            {"name": "Point", "id": "point", "transform": {"position": [-5, 0, 30]}},
            {"name": "Car", "components": [{"type": "CarAnimationMovement"}]}]})"))
            << w.all_errors();
        movement().RepositionCar(w.world.find("Point"), 0.5f);
    }
    CarAnimationMovement& movement() const
    {
        return *w.world.find("Car")->get_component<CarAnimationMovement>();
    }
    vec3 at() const { return movement().transform().position(); }
    // Steps until the run-in ends; the frame count.
    int run_in()
    {
        int frames = 0;
        while (!movement().canSetCrowdPosition && frames < 1000)
        {
            w.step();
            ++frames;
        }
        return frames;
    }
};
} // namespace

TEST(CarAnimationMovement, RunsInForTwoSecondsThenGlidesToItsPoint)
{
    Car car(1);
    car.w.step(60);
    EXPECT_EQ(car.at().x, 0) << "the run-in only drives along the road, past the follow delay";
    EXPECT_NEAR(car.at().z, 15 * 58 / 60.0f, 0.3f);
    int frames = 60 + car.run_in();
    EXPECT_NEAR(frames / 60.0f, 2, 0.06f);
    EXPECT_NEAR(car.at().z, 30, 0.3f) << "15 units a second for 2 s";
    EXPECT_GT(car.at().x, -0.3f) << "at most the first follow step";
    vec3 before = car.at();
    car.w.step();
    EXPECT_NEAR(car.at().x, before.x + 0.05f * (-5 - before.x), 1e-4f) << "a twentieth a frame";
    car.w.step(200);
    EXPECT_NEAR(car.at().x, -5, 1e-3f);
    EXPECT_NEAR(car.at().z, 30, 1e-3f);
}

TEST(CarAnimationMovement, StandsStillInItsRunInWhenTheSceneryHasStopped)
{
    Car car(0);
    int frames = car.run_in();
    EXPECT_NEAR(frames / 60.0f, 2, 0.06f) << "the run-in's timer runs on";
    EXPECT_LE(car.at().z, 0.05f * 30 + 1e-3f) << "at most the first follow step";
    car.w.step(200);
    EXPECT_NEAR(car.at().z, 30, 1e-3f) << "then it follows its point";
}
