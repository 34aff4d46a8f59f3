// RagdollHandler: a driver or rider whose limbs are held still (kinematic) and moved by the
// character's animation while it lives; when its part dies the character leaves its vehicle and
// the limbs go limp under physics, pushed on request.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"

#include <utility>
#include <vector>

namespace platform
{
class Animator;
class Rigidbody;
class Collider;
} // namespace platform

namespace game
{
class RagdollHandler final : public platform::Component
{
public:
    platform::Ref<platform::Animator> charAnimator;
    std::vector<platform::Ref<platform::Rigidbody>> bodyPartRbs;      // 0 the head, 1 the torso
    std::vector<platform::Ref<platform::Collider>> bodyPartColliders; // built at start
    int animNumber = 1000; // 1000 leaves the controller's parameter as it is
    int part = 0;          // limb of the latest requested push
    platform::vec3 force{0, 0, 0};

    void MakeRagdoll();
    void AddForceToBodyPart(int part, platform::vec3 force);
    void AddContinuousForce(int rbIndex, platform::vec3 forceDrection,
                            platform::vec3 rotationForce);
    void AddForceAfterDelay();

private:
    void start() override;
    platform::Rigidbody* limb(int index, const char* op);

    // Requests not yet carried out, oldest first: each keeps its own limb and push. A list, not
    // a deque: an empty one holds no storage, and every copy of a character makes one.
    std::vector<std::pair<int, platform::vec3>> pushes_;
};
} // namespace game
