// BombExplosionCollision: a bomb's blast. Once, as it appears, it hurts every enemy part within its
// radius by the bomb's damage level and pushes what breaks off, and knocks every rider limb by 1;
// then it removes itself.
#pragma once

#include "damage/destruction_module_handler.h"
#include "platform/core/component.h"
#include "platform/physics/layer_mask.h"

#include <vector>

namespace game
{
class BombExplosionCollision final : public platform::Component
{
public:
    using PlayerSide = DestructionModuleHandler::PlayerSide;

    struct Tuning
    {
        using gw_record_tag = void;
        float lifetime = 0.5f; // seconds the spent blast object stays before it goes
    };

    PlayerSide side = PlayerSide::Player; // parts of this side are spared
    float radius = 0;
    float force = 0;
    platform::LayerMask layerMasks;
    int damageDataIndex = 0; // into the power-up damages: 0 bomb, 1 sticky bomb, 3 FL bomb
    Tuning tuning;

    // The push a part at `offset` from the blast centre is given: back towards the centre,
    // stronger the nearer it is; none for a part at the centre itself.
    platform::vec3 push_for(platform::vec3 offset) const;

private:
    void start() override;
};
} // namespace game
