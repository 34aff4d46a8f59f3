// The effect service with the game's own effect templates: copies at the requested place that
// remove themselves, fire riding on what it hit, floating damage numbers, coins that fly to the
// counter and pay, and scenery variants.
#include "damage/activate_random_object.h"
#include "damage/coin_move_to_target.h"
#include "damage/damage_particle_refs.h"
#include "damage/particle_manager.h"
#include "flow/game_manager.h"
#include "game_world.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"
#include "platform/data/settings_store.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/particles_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/interface.h"
#include "player/bullet_collision.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace game;
using platform::vec3;

namespace
{
// Templates come in two kinds: `prefab:` names a prefab asset, while the coin and the damage
// number are inactive objects in the scene, so the coin can point at `#counter` and the label has
// the canvas as its parent. Tests that add a unit insert it before the last `]}`, so the text must
// keep ending that way.
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 2, -10]},
   "components": [{"type": "Camera"}]},
  {"prefab": "game_manager"},
  {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform",
      "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
   "children": [{"prefab": "damage_text", "id": "damageTemplate", "active": false}]},
  {"name": "Counter", "id": "counter", "transform": {"position": [0, 6, 0]}},
  {"prefab": "coin", "id": "coinTemplate", "active": false,
   "components": [{"type": "CoinMoveToTarget", "targetTransform": "#counter"}]},
  {"name": "Ground", "transform": {"position": [0, -0.5, 0], "scale": [50, 1, 50]},
   "components": [{"type": "BoxCollider"}]},
  {"name": "Effects", "components": [{"type": "ParticleManager",
      "particle": "prefab:fx_coin_burst", "coin": "#coinTemplate",
      "bulletCarCollisionParticle": "prefab:fx_sparks", "bloodParticle": "prefab:fx_blood",
      "carCollisionParticle": "prefab:fx_car_collision", "fireCollisionParticle": "prefab:fx_fire",
      "simpleBombParticle": "prefab:fx_bomb", "iceCrystleParticle": "prefab:fx_ice",
      "damageTextParticle": "#damageTemplate"}]},
  {"name": "Car", "transform": {"position": [3, 0, 4]}}
]})";

// A world built from a scene text and run by hand at a fixed 60 frames a second, so frame counts
// in the tests turn straight into seconds of game time at time scale 1. A test whose scene has no
// `ParticleManager` must not call `fx()`, which dereferences the instance unchecked.
struct Effects : GameWorld
{
    explicit Effects(const char* scene = kScene) : GameWorld("fx")
    {
        std::vector<std::string> errors;
        EXPECT_TRUE(assets.build_scene_text(world, scene, "effects.json", errors))
            << (errors.empty() ? "" : errors[0]);
        step();
    }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            world.frame(1.0 / 60);
    }
    ParticleManager& fx() const { return *ParticleManager::instance; }
    // Counts by exact name over the whole object tree and skips what is inactive, itself or
    // through a parent. An inactive template is therefore not counted, and a copy has to be asked
    // for with its `(Clone)` suffix.
    int count(const char* name) const
    {
        int n = 0;
        std::function<void(const platform::Object&)> walk = [&](const platform::Object& o) {
            n += o.name == name && o.active_in_hierarchy();
            for (const platform::Object* c : o.children())
                walk(*c);
        };
        for (const platform::Object* r : world.roots())
            walk(*r);
        return n;
    }
};
} // namespace

TEST(ParticleManager, EachEffectIsACopyAtThePlaceThatRemovesItself)
{
    using Op = void (ParticleManager::*)(vec3);
    struct Case
    {
        const char* what;
        Op op;
        const char* copy;
    };
    // The last two rows make copies of the same name, so the lookup in the final row could find
    // the previous row's copy if that had not removed itself. Each copy must be gone before the
    // next row starts.
    const Case cases[] = {
        {"spark", &ParticleManager::GenerateBulletCarCollisionParticle, "FxSparks(Clone)"},
        {"blood", &ParticleManager::GenerateBulletCharCollisionParticle, "FxBlood(Clone)"},
        {"ram", &ParticleManager::GenerateCarCollisionParticle, "FxCarCollision(Clone)"},
        {"bomb", &ParticleManager::GenerateSimpleBombExplosionParticle, "FxBomb(Clone)"},
        {"generic", &ParticleManager::GenerateParticle, "FxCoinBurst(Clone)"},
        {"coin burst", &ParticleManager::InstantiateCoinParticle, "FxCoinBurst(Clone)"},
    };
    Effects e;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        (e.fx().*c.op)(vec3(1, 2, 3));
        platform::Object* copy = e.world.find(c.copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->transform().position(), vec3(1, 2, 3));
        // A `Ref` turns false once its object is destroyed, whereas the plain pointer would
        // dangle; `copy` is not touched after the long wait.
        platform::Ref<platform::Object> alive = copy;
        e.step();
        EXPECT_GT(copy->get_component<platform::ParticleSystem>()->particle_count(), 0);
        e.step(3 * 60);
        EXPECT_FALSE(alive) << "gone after its own lifetime";
    }
    EXPECT_TRUE(e.world.faults().empty());
}

TEST(ParticleManager, FireRidesOnTheHitObjectStopsAndGoes)
{
    Effects e;
    platform::Object& car = *e.world.find("Car");
    // The car stands at (3, 0, 4), so the fire sits one unit above it. Moving the car to (-2, 0,
    // 4) must carry the fire to (-2, 1, 4) with no frame run in between.
    e.fx().GenerateFireCollisionParticle(vec3(3, 1, 4), &car);
    platform::Object* fire = e.world.find("FxFire(Clone)");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->parent(), &car);
    EXPECT_NEAR(glm::distance(fire->transform().position(), vec3(3, 1, 4)), 0, 1e-5f)
        << "attached keeping its world place";
    car.transform().set_position(vec3(-2, 0, 4));
    EXPECT_NEAR(glm::distance(fire->transform().position(), vec3(-2, 1, 4)), 0, 1e-5f);
    auto& flames = *fire->get_component<platform::ParticleSystem>();
    // 80 frames are 1.33 s, before the stop at 1.5 s; 20 more make 1.67 s. Stopping still leaves
    // flames in the air, so the object itself goes later, within the next 60 frames.
    e.step(80);
    EXPECT_TRUE(flames.is_playing());
    e.step(20);
    EXPECT_FALSE(flames.is_playing()) << "stopped 1.5 s after it appeared";
    platform::Ref<platform::Object> alive = fire;
    e.step(60);
    EXPECT_FALSE(alive) << "removed once its last flame died";
}

TEST(ParticleManager, IceCrystalsRideOnTheHitObjectOrStandAlone)
{
    Effects e;
    platform::Object& car = *e.world.find("Car");
    e.fx().GenerateIceCrystleParticle(vec3(3, 1, 4), &car);
    e.fx().GenerateIceCrystleParticle(vec3(0, 1, 0), nullptr);
    ASSERT_EQ(car.child_count(), 1);
    EXPECT_EQ(car.child(0)->name, "FxIce(Clone)");
    EXPECT_EQ(e.count("FxIce(Clone)"), 2);
}

TEST(ParticleManager, DamageNumberShowsTheValueAtTheScreenPointForOneSecond)
{
    Effects e;
    vec3 hit(1, 1.5f, 5);
    // Taken before the number is made and compared before a frame runs, so neither the camera nor
    // the label has had time to move.
    vec3 want = platform::Camera::main(e.world)->world_to_screen_point(hit);
    e.fx().GenerateDamageValueParticle(hit, 37);
    ASSERT_EQ(e.count("DamageText(Clone)"), 1);
    platform::Object* label = e.world.find("DamageText(Clone)");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parent(), e.world.find("Canvas")) << "under the template's own parent";
    EXPECT_EQ(label->find_child("Label")->get_component<platform::Text>()->text, "37");
    platform::point_over_interface(e.world, {0, 0}); // lays the interface out
    platform::vec2 at = label->get_component<platform::RectTransform>()->screen_center();
    EXPECT_NEAR(at.x, want.x, 0.5f);
    EXPECT_NEAR(at.y, want.y, 0.5f);
    platform::Ref<platform::Object> alive = label;
    // 55 frames are 0.92 s and 65 are 1.08 s, a bracket around one second that leaves room for
    // rounding in the frame times.
    e.step(55);
    EXPECT_TRUE(alive);
    e.step(10);
    EXPECT_FALSE(alive) << "one second of game time";
    EXPECT_EQ(e.count("DamageText"), 0) << "the template stays inactive";
}

TEST(ParticleManager, HitsOnOnePartWithinATenthOfASecondAddUpIntoOneNumber)
{
    Effects e;
    platform::Object& door = *e.world.find("Car");
    platform::Object& counter = *e.world.find("Counter");
    // Reads the texts in child order, which is the order the numbers were made in, so the expected
    // lists check both sums and sequence. A number lives for a second, longer than the seven
    // frames of this test, so earlier ones are still listed.
    auto labels = [&] {
        std::vector<std::string> texts;
        for (const platform::Object* c : e.world.find("Canvas")->children())
            if (c->name == "DamageText(Clone)")
                texts.push_back(c->find_child("Label")->get_component<platform::Text>()->text);
        return texts;
    };
    e.fx().damage_value_on(vec3(1, 1, 5), 6, &door);
    e.step(3);
    // Three frames on, 0.05 s, this hit joins the door's first label: 6 + 6 = 12. Its slightly
    // different point does not start a new number.
    e.fx().damage_value_on(vec3(1.2f, 1, 5), 6, &door);
    e.fx().damage_value_on(vec3(1, 1, 5), 9, &counter); // another part: its own number
    EXPECT_EQ(labels(), (std::vector<std::string>{"12", "9"}));
    // This makes 7 frames, 0.117 s, since the first hit but just 4 frames, 0.067 s, since the
    // second. A fresh number here shows that a later hit does not extend the window.
    e.step(4); // past 0.1 s from the door's first hit: a fresh number
    e.fx().damage_value_on(vec3(1, 1, 5), 6, &door);
    e.fx().GenerateDamageValueParticle(vec3(1, 1, 5), 4); // no part given: always its own
    e.fx().GenerateDamageValueParticle(vec3(1, 1, 5), 4);
    EXPECT_EQ(labels(), (std::vector<std::string>{"12", "9", "6", "4", "4"}));
}

TEST(ParticleManager, NumbersAtOnePointFanOutInsteadOfStacking)
{
    Effects e;
    // No part is passed, so the seven hits are not summed, and with no frame between them they
    // compete for the same screen point.
    for (int i = 0; i < 7; ++i)
        e.fx().GenerateDamageValueParticle(vec3(1, 1.5f, 5), 6);
    platform::point_over_interface(e.world, {0, 0}); // lays the interface out
    std::vector<platform::vec2> at;
    for (const platform::Object* c : e.world.find("Canvas")->children())
        if (c->name == "DamageText(Clone)")
            at.push_back(c->get_component<platform::RectTransform>()->screen_center());
    ASSERT_EQ(at.size(), 7u);
    // The label's digits are about 20 px wide a digit at its size: centres closer than that
    // across and closer than a line up would print one number over another.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
        {
            SCOPED_TRACE(testing::Message() << i << " and " << j);
            const platform::vec2 d = glm::abs(at[i] - at[j]);
            // One direction is enough: two labels on the same line need 25 px across, two in the
            // same column need 30 px up or down.
            EXPECT_TRUE(d.x >= 25 || d.y >= 30) << d.x << ", " << d.y;
        }
}

TEST(ParticleManager, AUnitTornApartBurstsIntoFireAndSmokeThatClearsAway)
{
    Effects e;
    std::vector<std::string> errors;
    e.fx().explosion_particle = e.assets.prefab(e.world, "fx_explosion", errors);
    ASSERT_TRUE(e.fx().explosion_particle) << (errors.empty() ? "" : errors[0]);
    e.fx().unit_explosion(vec3(2, 1, 4));
    ASSERT_EQ(e.count("FxExplosion(Clone)"), 1);
    EXPECT_EQ(e.world.find("FxExplosion(Clone)")->transform().position(), vec3(2, 1, 4));
    e.step(240);
    EXPECT_EQ(e.count("FxExplosion(Clone)"), 0);
}

TEST(ParticleManager, AMissingTemplateIsReportedAndMakesNothing)
{
    Effects e(R"({"objects": [{"name": "Effects", "components": [{"type": "ParticleManager"}]}]})");
    size_t objects = e.world.object_count();
    e.fx().GenerateBulletCarCollisionParticle(vec3(0));
    e.fx().GenerateDamageValueParticle(vec3(0), 5);
    e.fx().InstantateCoin(vec3(0), 2);
    EXPECT_EQ(e.world.object_count(), objects);
    // At least two of the three calls have to report. The spark call comes first, so the first
    // fault must name its field.
    ASSERT_GE(e.world.faults().size(), 2u);
    EXPECT_NE(e.world.faults()[0].text.find("bulletCarCollisionParticle"), std::string::npos);
}

TEST(CoinMoveToTarget, PopsUpThenHomesAndPaysTwentyOnce)
{
    Effects e;
    int coins_before = GameManager::instance->coinCount;
    e.fx().InstantateCoin(vec3(0, 1, 2), 1);
    platform::Object* coin = e.world.find("Coin(Clone)");
    ASSERT_NE(coin, nullptr);
    auto& mover = *coin->get_component<CoinMoveToTarget>();
    // The pop-up time may lie anywhere from half a second to one second, so the frame counts below
    // are worked out from it rather than fixed.
    EXPECT_GE(mover.delayTimeToMove, 0.5f);
    EXPECT_LE(mover.delayTimeToMove, 1.0f);
    platform::Ref<platform::Rigidbody> body = coin->get_component<platform::Rigidbody>();
    // Two frames short of the switch: a delay of 0.75 s is 45 frames, so 43 are run here and the 4
    // below reach 47, just past it.
    int popping = static_cast<int>(mover.delayTimeToMove * 60) - 2;
    e.step(popping);
    EXPECT_TRUE(body) << "still tumbling under physics";
    EXPECT_GT(coin->transform().position().y, 1.0f) << "kicked upwards";
    e.step(4);
    EXPECT_FALSE(body) << "homing moves it by hand";
    platform::Ref<platform::Object> alive = coin;
    int frames = 0;
    // The cap of 200 frames keeps a coin that does not arrive from hanging the test; the checks
    // after the loop then fail instead.
    while (alive && frames < 200)
    {
        e.step();
        ++frames;
    }
    EXPECT_FALSE(alive);
    EXPECT_LT(frames, 75) << "the homing reaches the counter within about a second";
    EXPECT_EQ(GameManager::instance->coinCount, coins_before + CoinMoveToTarget::kCoinValue);
    EXPECT_EQ(e.count("FxCoinBurst(Clone)"), 1);
    e.step(30);
    EXPECT_EQ(GameManager::instance->coinCount, coins_before + 20) << "paid once";
}

TEST(CoinMoveToTarget, PopUpLastsLongerInRealTimeDuringSlowMotion)
{
    Effects e;
    e.world.time().set_time_scale(0.3f);
    e.fx().InstantateCoin(vec3(0, 1, 2), 1);
    auto& mover = *e.world.find("Coin(Clone)")->get_component<CoinMoveToTarget>();
    platform::Ref<platform::Rigidbody> body = mover.rb;
    // The delay runs in game time while `step` feeds unscaled frames. At scale 0.3 a delay of 0.6
    // s takes 0.6 / 0.3 * 60 = 120 frames, and the checks fall at 117 and 123.
    e.step(static_cast<int>(mover.delayTimeToMove / 0.3f * 60) - 3);
    EXPECT_TRUE(body);
    e.step(6);
    EXPECT_FALSE(body);
    e.world.time().set_time_scale(1);
}

TEST(CoinMoveToTarget, SeveralCoinsEachPay)
{
    Effects e;
    int coins_before = GameManager::instance->coinCount;
    e.fx().InstantateCoin(vec3(0, 1, 2), 3);
    EXPECT_EQ(e.count("Coin(Clone)"), 3);
    // Four seconds cover the longest pop-up of one second plus the flight, which the first coin
    // test holds under 75 frames. Three coins at 20 each make 60.
    e.step(240);
    EXPECT_EQ(e.count("Coin(Clone)"), 0);
    EXPECT_EQ(GameManager::instance->coinCount, coins_before + 60);
}

TEST(ActivateRandomObject, EachMarkerPassLeavesExactlyOneVariant)
{
    Effects e(R"({"objects": [
      {"name": "Shop", "components": [{"type": "BoxCollider", "isTrigger": true},
          {"type": "ActivateRandomObject", "randomObjects": ["#a", "#b", "#c"]}],
       "children": [{"name": "A", "id": "a"}, {"name": "B", "id": "b"}, {"name": "C", "id": "c"}]},
      {"name": "Empty", "components": [{"type": "ActivateRandomObject"}]},
      {"name": "Marker", "tag": "RandomObjectActivator", "components": [{"type": "BoxCollider"}]},
      {"name": "Other", "components": [{"type": "BoxCollider"}]}]})");
    platform::Object& shop = *e.world.find("Shop");
    auto& variants = *shop.get_component<ActivateRandomObject>();
    auto* marker = e.world.find("Marker")->get_component<platform::Collider>();
    auto* other = e.world.find("Other")->get_component<platform::Collider>();
    auto active = [&] {
        int n = 0;
        for (auto& v : variants.randomObjects)
            n += v->active_self();
        return n;
    };
    // Calls the trigger handler directly, so no collider has to move or overlap. The three
    // variants start active, and a collider without the marker's tag must leave them so.
    platform::ComponentAccess::trigger_enter(variants, *other);
    EXPECT_EQ(active(), 3) << "only the marker's tag counts";
    bool seen[3] = {};
    // Thirty passes make missing a variant very unlikely: with even odds, about 3 * (2/3)^30, or
    // 0.000016. Seeing all three also shows that a variant switched off earlier can come back.
    for (int pass = 0; pass < 30; ++pass)
    {
        platform::ComponentAccess::trigger_enter(variants, *marker);
        ASSERT_EQ(active(), 1);
        for (int i = 0; i < 3; ++i)
            seen[i] |= variants.randomObjects[static_cast<size_t>(i)]->active_self();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    auto& empty = *e.world.find("Empty")->get_component<ActivateRandomObject>();
    // An empty list leaves nothing to pick from, so the handler must not index into it.
    platform::ComponentAccess::trigger_enter(empty, *marker); // changes nothing
}

TEST(DamageParticleRefs, ShowsTheValueInDecimalDigits)
{
    constexpr std::pair<int, const char*> cases[] = {{0, "0"}, {7, "7"}, {250, "250"}, {-3, "-3"}};
    Effects e(R"({"objects": [{"name": "N", "id": "n", "active": false, "components": [
        {"type": "DamageParticleRefs", "animatedText": "#n/Text"}, {"type": "Text"}]}]})");
    platform::Object* n = nullptr;
    for (platform::Object* r : e.world.roots())
        if (r->name == "N")
            n = r;
    ASSERT_NE(n, nullptr);
    for (auto [value, text] : cases)
    {
        n->get_component<DamageParticleRefs>()->SetTextValue(value);
        EXPECT_EQ(n->get_component<platform::Text>()->text, text);
    }
}

// Shots from the player's gun at the hit part of the shipped bikes, from
// several places along the road: each one lands on the part (its damage floats) rather than
// on the frame below or bouncing off without a hit.
TEST(ParticleManager, PistolShotsAtABikesHitPartLandOnIt)
{
    for (const char* unit : {"enemy_bike", "enemy_bike_medium"})
        for (float along : {0.0f, 0.4f, 0.9f, 1.7f})
        {
            std::string scene = kScene;
            // Puts the bike at the end of the `objects` array: the last `]}` closes array and
            // document, and the inserted text brings its own leading comma.
            scene.replace(scene.rfind("]}"), 0,
                          std::string(R"(, {"prefab": ")") + unit +
                              R"(", "name": "Enemy", "transform": {"position": [5.6, 0, -7.3]}})");
            Effects e(scene.c_str());
            platform::Object* part = e.world.find("Enemy")->find_child("Frame/Model/UpperBody");
            ASSERT_NE(part, nullptr) << unit;
            std::vector<std::string> errors;
            platform::Object* tmpl = e.assets.prefab(e.world, "projectile_pistol", errors);
            ASSERT_NE(tmpl, nullptr);
            vec3 from(0.7f + along, 1.8f, -1.2f);
            // Aimed once, at where the part is now; normalizing the direction makes the speed 70
            // whatever the distance. Twenty frames then cover about 23 units, against roughly 7.8
            // along the ground to the bike's origin for `along` = 0, and they end before a label's
            // one second is over.
            vec3 to = part->transform().position();
            platform::Object& shot = e.world.instantiate(*tmpl, from, platform::quat(1, 0, 0, 0));
            shot.get_component<BulletCollision>()->DamageAmount = 17;
            shot.get_component<platform::Rigidbody>()->set_velocity(glm::normalize(to - from) *
                                                                    70.0f);
            e.step(20);
            EXPECT_EQ(e.count("DamageText(Clone)"), 1) << unit << " from " << along;
        }
}

TEST(ParticleManager, APistolShotAtAnEnemyDoorSparksAndFloatsItsDamage)
{
    std::string scene = kScene;
    scene.replace(
        scene.rfind("]}"), 0,
        R"(, {"prefab": "enemy_car", "name": "Enemy", "transform": {"position": [0, 0, 10]}})");
    Effects e(scene.c_str());
    std::vector<std::string> errors;
    platform::Object* tmpl = e.assets.prefab(e.world, "projectile_pistol", errors);
    ASSERT_NE(tmpl, nullptr);
    // At 60 units a second along x the shot flies 1 unit a frame, so the car's origin, 8 units
    // away, is about 8 frames off, well within the loop's 30.
    platform::Object& shot =
        e.world.instantiate(*tmpl, vec3(-8, 0.9f, 10.1f), platform::quat(1, 0, 0, 0));
    auto* bullet = shot.get_component<BulletCollision>();
    bullet->DamageAmount = 17;
    shot.get_component<platform::Rigidbody>()->set_velocity({60, 0, 0});
    platform::Ref<platform::Object> flying = &shot;
    vec3 last = shot.transform().position();
    for (int i = 0; i < 30 && flying; ++i)
    {
        // Saved before each frame, because the shot is destroyed during the frame it hits in and
        // cannot be asked afterwards.
        last = shot.transform().position();
        e.step();
    }
    ASSERT_FALSE(flying);
    platform::Object* spark = e.world.find("FxSparks(Clone)");
    ASSERT_NE(spark, nullptr);
    // The saved place can lie up to one frame's flight, 1 unit, behind the impact; the limit
    // leaves half a unit over.
    EXPECT_LT(glm::distance(spark->transform().position(), last), 1.5f)
        << "at the projectile's own place";
    ASSERT_EQ(e.count("DamageText(Clone)"), 1);
    platform::Object* label = e.world.find("DamageText(Clone)");
    EXPECT_EQ(label->find_child("Label")->get_component<platform::Text>()->text, "17");
    platform::Ref<platform::Object> alive = label;
    e.step(62);
    EXPECT_FALSE(alive);
}
