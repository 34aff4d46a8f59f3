/*
 * Turns a character with animated limbs into one moved by physics. start makes the limb bodies
 * kinematic and gathers their colliders; MakeRagdoll later detaches the character, stops the
 * animator and frees the limbs. Single pushes queue in pushes_ and are applied by delayed calls,
 * one each, while a continuous push runs as a routine of its own. Both look their limb up through
 * limb, which reports a bad index.
 */
#include "damage/ragdoll_handler.h"

#include "damage/piece_flight.h"
#include "platform/anim/animator.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game
{
using platform::vec3;

namespace
{
// An animNumber of this value leaves the animator's "Anim" parameter untouched at start.
constexpr int kKeepAnim = 1000;

void check_ragdoll(const RagdollHandler& r, platform::RuleFaults& faults)
{
    for (size_t i = 0; i < r.bodyPartRbs.size(); ++i)
        if (!r.bodyPartRbs[i])
            faults.add("bodyPartRbs", "limb " + std::to_string(i) + " is missing");
        else if (!r.bodyPartRbs[i]->object().get_component<platform::Collider>())
            faults.add("bodyPartRbs", "limb " + std::to_string(i) + " has no collider");
    if (!r.charAnimator)
        faults.add("charAnimator", "a character needs its animation controller");
}
} // namespace

GW_COMPONENT(RagdollHandler)
{
    GW_FIELD(charAnimator);
    GW_FIELD(bodyPartRbs).min_count(2); // callers push the head (0) and the torso (1)
    GW_FIELD(bodyPartColliders);
    GW_FIELD(animNumber);
    GW_FIELD(part);
    GW_FIELD(force);
    GW_OP(MakeRagdoll);
    GW_OP(AddForceToBodyPart);
    GW_OP(AddContinuousForce);
    GW_OP(AddForceAfterDelay);
    reg.rule(&check_ragdoll);
}

void RagdollHandler::start()
{
    // The list is rebuilt from the limbs, so whatever was set in the field before is replaced.
    bodyPartColliders.clear();
    for (const platform::Ref<platform::Rigidbody>& rb : bodyPartRbs)
    {
        if (!rb)
            continue;
        rb->set_kinematic(true); // the animation moves the limbs
        if (platform::Collider* c = rb->object().get_component<platform::Collider>())
        {
            c->isTrigger = false;
            bodyPartColliders.emplace_back(c);
        }
    }
    if (animNumber != kKeepAnim && charAnimator)
        charAnimator->set_integer("Anim", animNumber);
}

void RagdollHandler::MakeRagdoll()
{
    for (const platform::Ref<platform::Collider>& c : bodyPartColliders)
        if (c)
            c->isTrigger = false;
    object().detach(); // it stays where it is and no longer moves with the vehicle
    // The animator goes off before the limbs turn dynamic; left running, it would go on posing
    // them against the physics.
    if (charAnimator)
        charAnimator->set_enabled(false);
    for (const platform::Ref<platform::Rigidbody>& rb : bodyPartRbs)
        if (rb)
            rb->set_kinematic(false);
}

platform::Rigidbody* RagdollHandler::limb(int index, const char* op)
{
    if (index >= 0 && static_cast<size_t>(index) < bodyPartRbs.size())
        if (platform::Rigidbody* rb = bodyPartRbs[static_cast<size_t>(index)].get())
            return rb;
    platform::report_fault(*this, "bodyPartRbs",
                           std::string(op) + " asked for limb " + std::to_string(index) +
                               ", which the character lacks");
    return nullptr;
}

void RagdollHandler::AddForceToBodyPart(int part_, vec3 force_)
{
    // These two fields hold just the latest request. The queue is what gets applied, so two pushes
    // in one frame both land.
    part = part_;
    force = force_;
    pushes_.emplace_back(part_, force_);
    // Called by name, so the string must match the registered operation.
    invoke("AddForceAfterDelay", world().time().delta_time());
}

void RagdollHandler::AddForceAfterDelay()
{
    if (pushes_.empty())
        return;
    auto [index, push] = pushes_.front();
    // Removed before the limb is looked up, so a push for a missing limb is dropped and the next
    // call moves on to the next push.
    pushes_.erase(pushes_.begin());
    if (platform::Rigidbody* rb = limb(index, "AddForceToBodyPart"))
        rb->add_force(push, platform::ForceMode::VelocityChange);
}

void RagdollHandler::AddContinuousForce(int rbIndex, vec3 forceDrection, vec3 rotationForce)
{
    if (platform::Rigidbody* rb = limb(rbIndex, "AddContinuousForce"))
        start_routine(
            push_every_step(rb, forceDrection, rotationForce, platform::ForceMode::VelocityChange));
}
} // namespace game
