// DMPartDamageHandler: one damageable piece of a destruction module (door, bonnet, tyre, upper
// body, driver). Every damage entry point of projectiles, bombs, rams and limb hits lands here;
// the part flashes, plays its damage clip and, when it dies or the unit is torn apart, breaks off.
#pragma once

#include "platform/core/component.h"
#include "platform/core/defaulted_text.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/render/material.h"

#include <string>
#include <vector>

namespace platform
{
class Rigidbody;
class MeshRenderer;
class MeshCollider;
class Animation;
} // namespace platform

namespace game
{
class HealthHandler;
class DestructionModuleHandler;

class DMPartDamageHandler final : public platform::Component
{
public:
    GW_ENUM(ModuleParts, Common, CarCharacter, CarUpperBody, CarTire, BikeCharacter, BikeUppreBody,
            BikeTires, CarForntRightTire);

    struct ForceVariables
    {
        using gw_record_tag = void;
        platform::vec3 velocity{0, 0, 0};
        platform::vec3 torque{0, 0, 0};
    };

    ForceVariables blastVariables;           // start push at break-off; the ragdoll's push
    ForceVariables afterBlastForceVariables; // added at every physics step after break-off
    ModuleParts modulePart = ModuleParts::Common;
    platform::Ref<HealthHandler> healthHandler;
    bool canDestroyWholeModule = false;
    bool destroyed = false; // set once, at break-off
    platform::Ref<DestructionModuleHandler> destructionModuleHandler;
    platform::Ref<platform::Object> blastEffect;
    platform::Ref<platform::Rigidbody> partRb;
    platform::Ref<platform::MeshRenderer> meshRenderer;
    platform::Ref<platform::MeshCollider> meshCollider;
    int childIndex = 0; // sibling position; indexes a bike's tyre lists
    platform::DefaultedText damageAnimationName{"PartDamageAnimation"};
    platform::Ref<platform::Animation> partDamageAnimation;
    float speedMultiplier = 1;
    platform::vec3 additionalVelocity{0, 0, 0};
    platform::vec3 additionalTorque{0, 0, 0};
    platform::vec3 explosionForce{0, 0, 0}; // the push of the bomb hit being processed
    int lastDamagedBodyPart = 100;          // 0 head, 1 other, 2 head with helmet; 100 none yet
    float flashDuration = 0.05f;
    float flashSpeed = 5;
    int damageAmount = 10;
    std::vector<int> MaterialNumList; // empty: the single material flashes
    platform::MaterialPtr defaultMaterial;
    platform::Ref<platform::MeshRenderer> renderer;
    bool isFlashing = false;
    std::vector<platform::MaterialPtr> defaultMaterialList;

    void DamagePart(int damage, platform::Ref<DMPartDamageHandler> dMPartDamageHandler,
                    bool isIceAttack);
    void DamagePart(int damage, platform::vec3 additionForce);
    void CharacterBodyDamage(int bodyPartNumber, int damageAmount, bool iceAttack);
    void DestroyPart();
    void AddAdditionalVelocity(platform::vec3 addAdditionalVelocity,
                               platform::vec3 addAdditionalTorque);
    platform::RoutineHandle AddStartVelocityAndRotation(platform::vec3 velocity,
                                                        platform::vec3 torque);
    platform::RoutineHandle AddCountinuosVelocity(platform::vec3 velocity, platform::vec3 torque);
    platform::RoutineHandle Flash();

    bool is_dead() const;

private:
    void start() override;
    void fly_off();
    void destroy_car_tire();
    void destroy_bike_tire();
    void hand_over_to_ragdoll();
    platform::Routine start_velocity(platform::vec3 velocity, platform::vec3 torque);
    platform::Routine continuous_velocity(platform::vec3 velocity, platform::vec3 torque);
    platform::Routine flash();
    platform::Rigidbody& body();
};
} // namespace game
