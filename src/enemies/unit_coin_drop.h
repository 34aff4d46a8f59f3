// UnitCoinDrop: on a unit's module-health part, it pays the unit's coins once, where the part is,
// when the unit is torn apart. The count per unit kind is template data.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace game
{
class DestructionModuleHandler;

class UnitCoinDrop final : public platform::Component
{
public:
    struct Tuning
    {
        using gw_record_tag = void;
        int coin_count = 1; // coins the unit pays when torn apart
    };

    platform::Ref<DestructionModuleHandler> unit; // the module whose end pays
    Tuning tuning;
    bool paid = false;

private:
    void start() override;
    void late_update() override; // after the frame's hits, routines and delayed calls
    bool had_unit_ = false;
};
} // namespace game
