#include "player/player_drone_handler.h"

#include "platform/core/registry.h"

namespace game
{
GW_COMPONENT(PlayerDroneHandler)
{
    GW_FIELD(droneCount);
    GW_OP(GenerateDrones);
}

void PlayerDroneHandler::GenerateDrones(int count)
{
    droneCount += count;
    note_stub_call(*this, received, "GenerateDrones", std::to_string(count));
}
} // namespace game
