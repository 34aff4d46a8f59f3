#include "damage/bomb_explosion_collision.h"

#include "damage/dm_part_damage_handler.h"
#include "damage/ragdoll_parts_collision.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "progression/weapon_upgrades_data.h"

#include <algorithm>

namespace game
{
GW_RECORD(BombExplosionCollision::Tuning)
{
    GW_FIELD(lifetime).min(0.0f);
}

GW_COMPONENT(BombExplosionCollision)
{
    GW_FIELD(side);
    GW_FIELD(radius).min(0.0f);
    GW_FIELD(force);
    GW_FIELD(layerMasks);
    GW_FIELD(damageDataIndex).min(0).max(3);
    GW_FIELD(tuning);
}

namespace
{
// Below this distance the push's direction is undefined and its size unbounded.
constexpr float kNoPushDistance = 1e-4f;

template <class T> bool seen(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) != list.end())
        return true;
    list.push_back(item);
    return false;
}
} // namespace

platform::vec3 BombExplosionCollision::push_for(platform::vec3 offset) const
{
    const float dist = glm::length(offset);
    if (!(dist >= kNoPushDistance))
        return platform::vec3(0);
    return -(offset / dist) * force / dist;
}

void BombExplosionCollision::start()
{
    world().destroy(object(), tuning.lifetime);
    WeaponUpgradesData* levels = WeaponUpgradesData::instance.get();
    if (!levels)
    {
        platform::report_fault(*this, "damageDataIndex", "no WeaponUpgradesData in the scene");
        return;
    }
    const int damage = static_cast<int>(levels->GetPowerUpDamageByLevel(damageDataIndex));
    const platform::vec3 centre = transform().position();
    // Shared scratch, kept between blasts so that a steady fight does not reach the heap; a blast
    // never starts another inside its own pass.
    static std::vector<platform::Collider*> near;
    static std::vector<DMPartDamageHandler*> parts;   // a part or limb in reach by several
    static std::vector<RagdollPartsCollision*> limbs; // colliders is still hit once
    near.clear();
    parts.clear();
    limbs.clear();
    world().subsystem<platform::Physics>().overlap_sphere(centre, radius, layerMasks.value, near);
    for (platform::Collider* c : near)
    {
        platform::Object& o = c->object();
        if (o.compare_tag("EnemyRagdoll"))
        {
            RagdollPartsCollision* limb = o.get_component_in_parent<RagdollPartsCollision>();
            if (limb && !seen(limbs, limb))
                limb->Damage(1, true, false);
        }
        else if (o.compare_tag("DMParts"))
        {
            DMPartDamageHandler* part = o.get_component<DMPartDamageHandler>();
            if (!part || !part->destructionModuleHandler ||
                part->destructionModuleHandler->playerSide == side || seen(parts, part))
                continue;
            part->DamagePart(damage, push_for(o.transform().position() - centre));
        }
    }
}
} // namespace game
