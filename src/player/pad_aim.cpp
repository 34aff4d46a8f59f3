#include "player/pad_aim.h"

#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/interface.h"
#include "player/camera_movement.h"
#include "player/player_weapon_controller.h"

#include <algorithm>

namespace game
{
GW_RECORD(PadAim::Tuning)
{
    GW_FIELD(aim_speed).min(0.0f).max(10.0f);
}

GW_COMPONENT(PadAim)
{
    GW_FIELD(tuning);
}

// In a running run with its time going: the cards, the pause menu and the end screen stop it,
// and there the pad goes through the buttons.
bool PadAim::steering() const
{
    return PlayerWeaponController::instance && GameManager::instance &&
           GameManager::instance->gameState == GameManager::GameState::Running &&
           world().time().time_scale() > 0;
}

platform::vec2 PadAim::marker_position() const
{
    const PlayerWeaponController& weapons = *PlayerWeaponController::instance;
    if (weapons.targetUI)
        return platform::vec2(weapons.targetUI->transform().position());
    return platform::screen_size(world()) * 0.5f;
}

void PadAim::let_go()
{
    if (finger_down_)
        world().input().release_pointer();
    finger_down_ = false;
}

void PadAim::on_disable()
{
    let_go();
}

void PadAim::update()
{
    if (!steering())
    {
        let_go();
        return;
    }
    platform::Input& in = world().input();
    world().subsystem<platform::InterfaceEvents>().claim_pad();
    PlayerWeaponController& weapons = *PlayerWeaponController::instance;
    const platform::vec2 stick = in.stick();
    if (stick != platform::vec2(0))
    {
        // The same step for the aim point and the marker, as the drag makes them.
        const platform::vec2 screen = platform::screen_size(world());
        const platform::vec2 step =
            stick * tuning.aim_speed * std::min(screen.x, screen.y) * world().time().delta_time();
        const int view = weapons.cameraMovement ? weapons.cameraMovement->cameraViewIndex : 0;
        if (view >= 0 && static_cast<size_t>(view) < weapons.targetPoints.size() &&
            weapons.targetPoints[static_cast<size_t>(view)])
        {
            platform::Transform& target =
                weapons.targetPoints[static_cast<size_t>(view)]->transform();
            target.set_local_position(target.local_position() + platform::vec3(step, 0));
        }
        if (weapons.targetUI)
        {
            platform::vec3 marker = weapons.targetUI->transform().position();
            marker.x = std::clamp(marker.x + step.x, 0.0f, screen.x);
            marker.y = std::clamp(marker.y + step.y, 0.0f, screen.y);
            weapons.targetUI->transform().set_position(marker);
        }
    }
    // The pointer stays where it went down: the stick, not the pointer, moves the aim.
    const bool trigger = in.key("Pad RT");
    if (trigger && !finger_down_)
    {
        in.press_pointer(marker_position());
        finger_down_ = true;
    }
    else if (!trigger && finger_down_)
    {
        in.release_pointer(in.pointer_position());
        finger_down_ = false;
    }
    else if (!trigger && in.key_down("Pad A"))
    {
        const platform::vec2 at = marker_position();
        in.press_pointer(at);
        in.release_pointer(at);
    }
}
} // namespace game
