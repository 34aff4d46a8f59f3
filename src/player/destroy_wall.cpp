/*
 * Hides the first two listed objects of a wall, then has its explosion push the rigid bodies
 * within reach outwards from its own position.
 */
#include "player/destroy_wall.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace game
{
GW_COMPONENT(Explosion)
{
    GW_FIELD(explosionRadius).min(0.0f);
    GW_FIELD(explosionForce);
    GW_OP(Explode);
}

GW_COMPONENT(DestroyWall)
{
    GW_FIELD(explosionObjects).min_count(2);
    GW_FIELD(explosion).required();
    GW_OP(DestroyTheWall);
}

void Explosion::Explode()
{
    const platform::vec3 centre = transform().position();
    std::vector<platform::Collider*> near;
    world().subsystem<platform::Physics>().overlap_sphere(centre, explosionRadius, ~0u, near);
    for (platform::Collider* c : near)
        if (platform::Rigidbody* rb = c->get_component<platform::Rigidbody>())
        {
            // Gravity goes on before the push, so a body that hung without it falls afterwards.
            rb->set_use_gravity(true);
            rb->add_explosion_force(explosionForce, centre, explosionRadius);
        }
}

void DestroyWall::awake()
{
    instance = this;
}

void DestroyWall::DestroyTheWall()
{
    // Stops at two or at the list's end; null entries are skipped, and later ones stay as they
    // are.
    for (size_t i = 0; i < 2 && i < explosionObjects.size(); ++i)
        if (explosionObjects[i])
            explosionObjects[i]->set_active(false);
    if (explosion)
        explosion->Explode();
}
} // namespace game
