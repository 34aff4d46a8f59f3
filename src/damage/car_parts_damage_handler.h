// CarPartsDamageHandler: a self-contained car piece (exhaust, headlight, boot, bull bar, a
// passenger) with its own health. It reports to no destruction module: at zero it breaks off with
// the fixed launch of its kind and is pushed at every physics step for the 2 s it flies.
#pragma once

#include "platform/core/component.h"
#include "platform/core/defaulted_text.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

#include <string>

namespace platform
{
class Rigidbody;
class MeshRenderer;
class MeshCollider;
class Animation;
} // namespace platform

namespace game
{
class CarModuleHandler;

class CarPartsDamageHandler final : public platform::Component
{
public:
    GW_ENUM(CarBodyParts, UpperBody, Tire, ExPipe, HeadLight, BullBar, Character, CarBack, LDoor,
            RDoor);

    CarBodyParts partType = CarBodyParts::UpperBody;
    platform::Ref<CarModuleHandler> carModuleHandler; // nearest above the piece
    int health = 0;                                   // breaks off at 0 or less
    bool canDestroyWholeModule = false;               // read by no operation
    bool destroyed = false;
    platform::Ref<platform::MeshRenderer> meshRenderer;
    platform::Ref<platform::MeshCollider> meshCollider;
    platform::Ref<platform::Object> blastParticle;
    platform::DefaultedText damageAnimationName{"PartDamageAnimation"};
    platform::Ref<platform::Animation> partDamageAnimation;
    platform::Ref<platform::Rigidbody> partRb; // made when the piece starts flying

    void DamagePart(int damage);
    void DestroyPart();
    void AddStartVelocityAndRotation(platform::vec3 velocity, platform::vec3 torque);
    platform::RoutineHandle AddBackVelocity(platform::vec3 velocity, platform::vec3 torque);

private:
    void start() override;
    void destroy_tire();
};
} // namespace game
