// RagdollPartsCollision: one limb collider of a driver or rider. A hit becomes damage for the
// character's damageable part by body part (a head hit kills); a helmet wears down with the head
// hits and flies off when it breaks, leaving a plain head.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace game
{
class DMPartDamageHandler;
class HealthHandler;

class RagdollPartsCollision final : public platform::Component
{
public:
    GW_ENUM(BodyParts, Head, Other, HeadWithHelmet);
    GW_ENUM(RagdollType, PoliceBikeRagdoll);

    RagdollType ragdollType = RagdollType::PoliceBikeRagdoll;
    BodyParts bodyPart = BodyParts::Other;
    platform::Ref<DMPartDamageHandler> dMDamageHandler; // nearest on the limb or its ancestors
    platform::Ref<HealthHandler> healthHandler;         // the helmet's health
    platform::Ref<platform::Object> helmetObj;

    void Damage(int damageAmount, bool explosionImpact, bool iceAttack);

private:
    void start() override;
};
} // namespace game
