// RagdollHandler: hands a driver or rider over to physics when its part dies. The limp limbs and
// their pushes come with the ragdolls; for now the calls are noted and the pushes kept.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game
{
class RagdollHandler final : public platform::Component
{
public:
    int animNumber = 1000; // 1000 leaves the controller's parameter as it is
    int part = 0;          // limb of the latest requested push
    platform::vec3 force{0, 0, 0};

    void MakeRagdoll();
    void AddForceToBodyPart(int part, platform::vec3 force);
    void AddContinuousForce(int rbIndex, platform::vec3 forceDrection,
                            platform::vec3 rotationForce);

    bool ragdoll_made = false;
    StubCalls received;
};
} // namespace game
