// A bomb's blast on a small car with a driver: every enemy part in reach once, each limb by 1,
// its own side spared, no push for a part at the very centre, and the spent blast goes.
#include "character_fixture.h"
#include "damage/bomb_explosion_collision.h"
#include "platform/physics/rigidbody.h"
#include "progression/weapon_upgrades_data.h"
#include "unit_fixture.h"

#include <cmath>

using namespace fixture;
using platform::vec3;

namespace
{
const std::string kColliders = R"(, {"type": "BoxCollider"}, {"type": "SphereCollider"})";

struct Blast
{
    Unit u;
    BombExplosionCollision* blast = nullptr;
    explicit Blast(const std::string& side)
        : u(unit({character("Driver", 80), part("Door", 130, "Common", "", kColliders),
                  part("Hood", 50, "Common", "", kColliders),
                  part("Body", 500, "CarUpperBody", "", kColliders)},
                 "Body", side))
    {
        auto* levels = u.w.world.create_object("Levels").add_component<WeaponUpgradesData>();
        WeaponUpgradesData::instance = levels;
        levels->powerupDamages.resize(4);
        for (WeaponUpgradesData::LvlData& d : levels->powerupDamages)
            d.ValueByLevel = {10};
        levels->powerupDamages[1].ValueByLevel = {60.9f}; // truncated to 60
        platform::Object& o = u.w.world.create_object("Blast");
        blast = o.add_component<BombExplosionCollision>();
        blast->radius = 3;
        blast->force = 8;
        blast->layerMasks.value = ~0u;
        blast->damageDataIndex = 1;
        blast->tuning.lifetime = 0.5f;
        u.w.step(); // the single pass
    }
};
} // namespace

TEST(BombExplosionCollision, HitsEveryEnemyPartOnceEachLimbByOneAndGoes)
{
    Blast b("Enemy");
    EXPECT_FLOAT_EQ(b.u.health("Door").currentHealth, 70) << "two colliders, one hit";
    EXPECT_TRUE(b.u.health("Hood").is_dead());
    EXPECT_FLOAT_EQ(b.u.health("Driver").currentHealth, 78) << "head and torso, 1 each";
    // Its own 60, the door's and the hood's 60 and the limbs' 1 each reach the module's part.
    EXPECT_FLOAT_EQ(b.u.health("Body").currentHealth, 500 - 3 * 60 - 2);
    // The hood sat at the blast centre: it breaks off without a push, never with NaN.
    if (auto* rb = b.u.obj("Hood")->get_component<platform::Rigidbody>())
    {
        b.u.w.step(5);
        const vec3 v = rb->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    EXPECT_NE(b.u.w.world.find("Blast"), nullptr);
    b.u.w.step(40);
    EXPECT_EQ(b.u.w.world.find("Blast"), nullptr) << "the spent blast removes itself";
}

TEST(BombExplosionCollision, SparesItsOwnSide)
{
    Blast b("Player");
    EXPECT_FLOAT_EQ(b.u.health("Door").currentHealth, 130);
    EXPECT_FLOAT_EQ(b.u.health("Hood").currentHealth, 50);
    EXPECT_FLOAT_EQ(b.u.health("Body").currentHealth, 500 - 2) << "only the limbs' knocks";
}

TEST(BombExplosionCollision, PushesBackToTheCentreStrongerWhenNearer)
{
    BombExplosionCollision blast;
    blast.force = 8;
    constexpr std::pair<vec3, vec3> cases[] = {{vec3(2, 0, 0), vec3(-4, 0, 0)},
                                               {vec3(0, -4, 0), vec3(0, 2, 0)},
                                               {vec3(0), vec3(0)},
                                               {vec3(5e-5f, 0, 0), vec3(0)}};
    for (auto [offset, push] : cases)
    {
        SCOPED_TRACE(offset.x + offset.y);
        EXPECT_EQ(blast.push_for(offset), push);
    }
}
