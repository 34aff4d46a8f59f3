#include "progression/xp_manager.h"

#include "platform/core/format.h"

namespace game
{
GW_COMPONENT(XpManager)
{
    GW_FIELD(xp_received);
    GW_OP(UpdateXPOnKill);
}

void XpManager::awake()
{
    instance = this;
}

void XpManager::UpdateXPOnKill(int amount)
{
    xp_received += amount;
    note_stub_call(*this, received, "UpdateXPOnKill", platform::format_int(amount));
}
} // namespace game
