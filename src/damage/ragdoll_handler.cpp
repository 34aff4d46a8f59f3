#include "damage/ragdoll_handler.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(RagdollHandler)
{
    GW_FIELD(animNumber);
    GW_FIELD(part);
    GW_FIELD(force);
    GW_FIELD(ragdoll_made);
    GW_OP(MakeRagdoll);
    GW_OP(AddForceToBodyPart);
    GW_OP(AddContinuousForce);
}

void RagdollHandler::MakeRagdoll()
{
    ragdoll_made = true;
    note_stub_call(*this, received, "MakeRagdoll");
}

void RagdollHandler::AddForceToBodyPart(int part_, platform::vec3 force_)
{
    part = part_;
    force = force_;
    note_stub_call(*this, received, "AddForceToBodyPart",
                   std::to_string(part_) + ", " + describe_vec(force_.x, force_.y, force_.z));
}

void RagdollHandler::AddContinuousForce(int rbIndex, platform::vec3 forceDrection,
                                        platform::vec3 rotationForce)
{
    note_stub_call(*this, received, "AddContinuousForce",
                   std::to_string(rbIndex) + ", " +
                       describe_vec(forceDrection.x, forceDrection.y, forceDrection.z) + ", " +
                       describe_vec(rotationForce.x, rotationForce.y, rotationForce.z));
}
} // namespace game
