// AutoShootWeaponController: the player car's automatic weapons (bombs, sticky bombs, shield,
// drone waves) and the FL bomb. Their routines come with the automatic weapons; until then the
// requests are noted.
#pragma once

#include "damage/stub_calls.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace game
{
class AutoShootWeaponController final : public platform::Component
{
public:
    std::vector<platform::Ref<platform::Object>>
        autoShootWeapons; // 0 bomb, 1 shield, 2 sticky, 3 FL

    void ActivateAutoShootWeapon(int index);
    void InstantiateFLBomb();

    int fl_bombs = 0;
    StubCalls received;
};
} // namespace game
