// BikePartsDamageHandler: a self-contained bike piece (fender, exhaust, tyre, a rider) with its
// own health. It reports to no destruction module: at zero it breaks off with the fixed launch of
// its kind, or hands its rider over to the ragdoll, and is gone 2 s later.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace platform
{
class Rigidbody;
class MeshRenderer;
class MeshCollider;
} // namespace platform

namespace game
{
class BikeEnemyModuleHandler;
class HealthHandler;

class BikePartsDamageHandler final : public platform::Component
{
public:
    GW_ENUM(BikeBodyParts, Body, Tire, ExPipe, Character);

    BikeBodyParts partType = BikeBodyParts::Body;
    bool destroyed = false;
    platform::Ref<platform::MeshRenderer> meshRenderer;
    platform::Ref<platform::MeshCollider> meshCollider;
    platform::Ref<BikeEnemyModuleHandler> bikeModuleHandler; // nearest above the piece
    platform::Ref<HealthHandler> healthHandler;              // the piece's own
    platform::Ref<platform::Object> blastEffect;
    bool canDestroyWholeModule = false; // read by no operation
    int childIndex = 0;                 // sibling position; indexes the bike's tyre lists
    platform::Ref<platform::Rigidbody> partRb;
    int lastDamagedBodyPart = 100; // 0 the head; 100 none yet

    void DamagePart(int damage);
    void CharacterBodyDamage(int bodyPartNumber, int damageAmount);
    void DestroyPart();
    void AddStartVelocityAndRotation(platform::vec3 velocity, platform::vec3 torque);
    platform::RoutineHandle AddBackVelocity(platform::vec3 velocity, platform::vec3 torque);

private:
    void start() override;
    bool is_dead() const;
    void destroy_tire();
    void hand_over_to_ragdoll();
};
} // namespace game
