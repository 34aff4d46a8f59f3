/*
 * Reads the opponent's face number and name from the settings store and puts them on the panel,
 * which is switched on last, once its contents are set. The name text and the panel are both
 * optional. A bad face number is reported but holds back neither of them, because the result of
 * show_face() is not consulted here.
 */
#include "meta/set_opponent_info.h"

#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/settings_store.h"
#include "platform/ui/graphic.h"

namespace game
{
GW_COMPONENT(SetOpponentInfo)
{
    GW_FIELD(opponentNameTextInGame);
    GW_FIELD(OpponentInfoPanelInGame);
    GW_FIELD(AiFacesInGame);
    GW_OP(ActiveOpponentInfo);
}

void SetOpponentInfo::awake()
{
    instance = this;
}

bool SetOpponentInfo::show_face(int index)
{
    // With 5 faces, 0 to 4 pass; -1 or 5 is reported and leaves the faces as they were.
    if (index < 0 || index >= static_cast<int>(AiFacesInGame.size()))
    {
        platform::report_fault(*this, "AiFacesInGame",
                               "has no face " + std::to_string(index) + " of " +
                                   std::to_string(AiFacesInGame.size()));
        return false;
    }
    // One face at a time: an earlier match's face must not stay behind the new one.
    for (size_t i = 0; i < AiFacesInGame.size(); ++i)
        if (AiFacesInGame[i])
            AiFacesInGame[i]->set_active(static_cast<int>(i) == index);
    return true;
}

void SetOpponentInfo::ActiveOpponentInfo()
{
    platform::SettingsStore& store = world().services().settings();
    show_face(store.get_int("AiFaceNumber"));
    if (opponentNameTextInGame)
        opponentNameTextInGame->text = store.get_string("AiName");
    if (OpponentInfoPanelInGame)
        OpponentInfoPanelInGame->set_active(true);
}
} // namespace game
