/*
 * Poses a rig by moving its hand and head targets. record_rest has to run before lower or settle,
 * because both write back the rest values it stored through the references in RigPose. reach pulls
 * the targets towards a world position, while lower eases their positions back in local space, so
 * the rest pose travels with the parent.
 */
#include "enemies/rig_setup_references.h"

#include "platform/core/registry.h"

namespace game
{
GW_RECORD(RigSetupReferences)
{
    GW_FIELD(rigTarget);
    GW_FIELD(rigFollower);
    GW_FIELD(lookAtOffset);
}

GW_RECORD(RigReachTuning)
{
    GW_FIELD(reach_fraction).min(0.0f).max(1.0f);
    GW_FIELD(rest_fraction).min(0.0f).max(1.0f);
    GW_FIELD(rest_angle_fraction).min(0.0f).max(1.0f);
    GW_FIELD(lower_seconds).min(0.0f);
}

platform::Object* RigPose::hand() const
{
    if (handNumber < 0 || static_cast<size_t>(handNumber) >= rigRefs.size())
        return nullptr;
    return rigRefs[static_cast<size_t>(handNumber)].rigTarget.get();
}

platform::Object* RigPose::head() const
{
    return rigRefs.empty() ? nullptr : rigRefs[0].rigTarget.get();
}

void RigPose::record_rest()
{
    if (platform::Object* h = hand())
    {
        // Position is kept local but angles come from euler_angles; lower and settle write back
        // through the matching setters.
        startLocalPosRHRigTarget = h->transform().local_position();
        startEulerAnglesRHRigTarget = h->transform().euler_angles();
    }
    if (platform::Object* h = head())
        startHeadAimLocalPos = h->transform().local_position();
}

void RigPose::reach(platform::vec3 target, const RigReachTuning& t)
{
    // Without a hand target the head stays still too, here and in lower.
    platform::Object* h = hand();
    if (!h)
        return;
    platform::Transform& hand_t = h->transform();
    // The fraction applies per call, not per second: at 0.1 a gap of 10 units becomes 9, then 8.1.
    hand_t.set_position(platform::lerp(hand_t.position(), target, t.reach_fraction));
    if (platform::Object* head_target = head())
    {
        platform::Transform& head_t = head_target->transform();
        head_t.set_position(platform::lerp(head_t.position(), target, t.reach_fraction));
    }
    // hand() was not null, so handNumber is a valid index here.
    const RigSetupReferences& refs = rigRefs[static_cast<size_t>(handNumber)];
    if (refs.rigFollower)
    {
        platform::Transform& follower = refs.rigFollower->transform();
        // The follower turns after the hand has moved, so the hand's angles fit its new position.
        follower.look_at(hand_t.position());
        hand_t.set_euler_angles(follower.euler_angles() + refs.lookAtOffset);
    }
}

void RigPose::lower(const RigReachTuning& t)
{
    platform::Object* h = hand();
    if (!h)
        return;
    platform::Transform& hand_t = h->transform();
    hand_t.set_local_position(
        platform::lerp(hand_t.local_position(), startLocalPosRHRigTarget, t.rest_fraction));
    if (platform::Object* head_target = head())
    {
        platform::Transform& head_t = head_target->transform();
        head_t.set_local_position(
            platform::lerp(head_t.local_position(), startHeadAimLocalPos, t.rest_fraction));
    }
    // Each angle as a plain number: a target at 350 swings back to 10 the long way round.
    hand_t.set_euler_angles(
        platform::lerp(hand_t.euler_angles(), startEulerAnglesRHRigTarget, t.rest_angle_fraction));
}

void RigPose::settle()
{
    // With a fraction below 1, lower only nears the rest angles, so they are set outright here;
    // positions stay where lower left them.
    if (platform::Object* h = hand())
        h->transform().set_euler_angles(startEulerAnglesRHRigTarget);
}
} // namespace game
