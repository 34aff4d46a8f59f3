// The reach targets of a gunman's or a rider's pose rig, and the two moves both make with them:
// the aim that pulls the hand and head targets onto the player, and the lowering that lets them
// spring back to the rest pose recorded before the first frame.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
struct RigSetupReferences
{
    using gw_record_tag = void;
    platform::Ref<platform::Object> rigTarget;   // the limb's reach target
    platform::Ref<platform::Object> rigFollower; // turned to look at rigTarget
    platform::vec3 lookAtOffset{0, 0, 0};        // degrees added to the follower's angles
};

// How fast the targets move; one record on each component that aims.
struct RigReachTuning
{
    using gw_record_tag = void;
    float reach_fraction = 0.1f;      // of the way to the player per aiming frame
    float rest_fraction = 0.5f;       // of the way back to the rest positions per lowering frame
    float rest_angle_fraction = 0.1f; // of the way back to the rest angles per lowering frame
    float lower_seconds = 2;          // how long the lowering lasts
};

// The rig of one component with the rest pose it recorded; borrowed for one call.
struct RigPose
{
    const std::vector<RigSetupReferences>& rigRefs;
    int handNumber;
    platform::vec3& startLocalPosRHRigTarget;
    platform::vec3& startEulerAnglesRHRigTarget;
    platform::vec3& startHeadAimLocalPos;

    platform::Object* hand() const; // null when missing or past rigRefs
    platform::Object* head() const; // element 0
    void record_rest();
    // The hand and head targets close on `target`; the hand turns the way its follower looks.
    void reach(platform::vec3 target, const RigReachTuning& t);
    // One lowering frame: positions and angles move back towards rest.
    void lower(const RigReachTuning& t);
    void settle(); // the hand target takes its rest angles exactly
};
} // namespace game
