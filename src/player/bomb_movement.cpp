#include "player/bomb_movement.h"

#include "damage/particle_manager.h"
#include "enemies/enemy_crowd_handler.h"
#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

#include <algorithm>

namespace game
{
GW_COMPONENT(BombMovement)
{
    GW_FIELD(rb).required();
    GW_FIELD(explosionCollisionObj).required();
    GW_FIELD(bombType);
    GW_FIELD(canBombMove);
    GW_FIELD(startPos);
    GW_FIELD(targetPos);
    GW_FIELD(time);
    GW_FIELD(height);
    GW_FIELD(isDestroyed);
}

namespace
{
constexpr float kStickyWait = 2; // seconds a sticky bomb rides along before it goes off
} // namespace

// The throw.
void BombMovement::start()
{
    object().detach();
    rb->set_kinematic(false);
    targetPos = EnemyCrowdHandler::instance ? EnemyCrowdHandler::instance->GetEnemyPosForAttack()
                                            : platform::vec3(0);
    startPos = transform().position();
    height = glm::distance(startPos, targetPos) / 2;
    canBombMove = true;
}

platform::vec3 BombMovement::position_at(float t) const
{
    const float s = std::clamp(t, 0.0f, 1.0f);
    platform::vec3 p = startPos + (targetPos - startPos) * s;
    p.y += 4 * height * t - 4 * height * t * t;
    return p;
}

void BombMovement::fixed_update()
{
    if (!canBombMove || isDestroyed)
        return;
    transform().set_position(position_at(time));
    time += world().time().delta_time();
    if (time > 1)
        canBombMove = false; // from here on it falls
}

void BombMovement::on_collision_enter(const platform::Collision& collision)
{
    if (isDestroyed)
        return;
    isDestroyed = true;
    platform::Object* hit = collision.transform ? &collision.transform->object() : collision.object;
    object().set_parent(hit); // rides along with what it hit
    start_routine(detonate(hit));
}

platform::Routine BombMovement::detonate(platform::Ref<platform::Object> hit)
{
    if (bombType == AutoShootWeapons::stickyBomb)
    {
        rb->set_kinematic(true);
        if (platform::Animation* spin = object().get_component_in_children<platform::Animation>())
            world().destroy(*spin);
        // Stuck to an enemy it waits; on the ground it goes off at once. Should what it rides on
        // go first, the bomb goes with it, never going off.
        if (hit && hit->compare_tag("Default"))
            co_await platform::end_of_frame();
        else
            co_await platform::wait_seconds(kStickyWait);
    }
    set_off();
}

void BombMovement::set_off()
{
    explosionCollisionObj->set_active(true);
    explosionCollisionObj->detach();
    if (ParticleManager::instance)
        ParticleManager::instance->GenerateSimpleBombExplosionParticle(transform().position());
    world().destroy(object());
}
} // namespace game
