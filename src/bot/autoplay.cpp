#include "bot/autoplay.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "flow/game_manager.h"
#include "platform/app/runner.h"
#include "platform/app/script.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "player/player_weapon_controller.h"
#include "progression/upgrade_cards_handler.h"

#include <algorithm>
#include <vector>

namespace game
{
namespace
{
// How the bot plays: patient on menus, quick but not instant on the aim.
constexpr double kMenuWait = 1.0;      // seconds on the menu before pressing play
constexpr double kEndScreenWait = 4.0; // seconds on the end-of-run screen before going again
constexpr float kAimStep = 30.0f;      // largest marker move per frame, pixels
// The card the bot takes: the first of the open layout (each layout names its cards alike).
constexpr const char* kCardName = "UpgradeCard0";

const bool g_installed = [] {
    static Autoplay bot;
    platform::set_autoplay_driver([](platform::World& w) { bot.step(w); });
    return true;
}();
} // namespace

bool Autoplay::click(platform::World& world, const char* name)
{
    std::string error;
    if (platform::InputScript::click(world, name, error))
        return true;
    platform::log_warning(std::string("autoplay: cannot press ") + name + ": " + error);
    return false;
}

void Autoplay::step(platform::World& world)
{
    if (world.scene_loads() != scene_load_)
    {
        scene_load_ = world.scene_loads();
        scene_ = world.active_scene();
        scene_time_ = 0;
        over_since_ = -1;
        clicked_ = false;
        if (pressed_)
            world.input().release_pointer();
        pressed_ = false;
    }
    scene_time_ += world.time().delta_time();
    if (scene_ == 1)
        play_menu(world);
    else if (scene_ == 2)
        play_run(world);
}

void Autoplay::play_menu(platform::World& world)
{
    if (clicked_ || scene_time_ < kMenuWait)
        return;
    clicked_ = true; // one try per visit
    click(world, "PlayButton");
}

// While the card panel is open: lift the finger first, then press a card as a player would.
bool Autoplay::choose_card(platform::World& world)
{
    UpgradeCardsHandler* cards = UpgradeCardsHandler::instance.get();
    if (!cards || !cards->upgradePanelActive || !cards->UpgradeCardHolderPanel ||
        !cards->UpgradeCardHolderPanel->active_in_hierarchy())
    {
        card_tried_ = false;
        return false;
    }
    if (pressed_)
    {
        world.input().release_pointer();
        pressed_ = false;
        return true;
    }
    if (!card_tried_)
    {
        card_tried_ = true;
        click(world, kCardName);
    }
    return true;
}

void Autoplay::play_run(platform::World& world)
{
    platform::Input& input = world.input();
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->gameState == GameManager::GameState::GameOver)
    {
        if (pressed_)
            input.release_pointer();
        pressed_ = false;
        if (over_since_ < 0)
            over_since_ = scene_time_;
        if (!clicked_ && scene_time_ - over_since_ >= kEndScreenWait)
        {
            clicked_ = true; // a new run
            click(world, "AgainButton");
        }
        return;
    }

    if (choose_card(world))
        return;
    PlayerWeaponController* pwc = PlayerWeaponController::instance.get();
    if (!pwc || !pwc->mainCamera || !pwc->targetUI)
        return;
    // The nearest enemy unit still standing.
    units_.clear();
    world.find_objects_of_type(units_);
    const platform::vec3 eye = pwc->mainCamera->transform().position();
    DestructionModuleHandler* target = nullptr;
    float best = 1e30f;
    for (DestructionModuleHandler* u : units_)
    {
        if (u->playerSide != DestructionModuleHandler::PlayerSide::Enemy || u->moduleIsDestroyed)
            continue;
        float d = glm::length(u->transform().position() - eye);
        if (d < best)
        {
            best = d;
            target = u;
        }
    }
    const platform::vec2 screen(static_cast<float>(platform::Screen::width),
                                static_cast<float>(platform::Screen::height));
    if (!target)
    {
        if (pressed_)
            input.release_pointer();
        pressed_ = false;
        return;
    }
    // Aim at the part that carries the unit's health: the root sits at ground level, where shots
    // end in the chassis once a door is gone.
    platform::vec3 at = target->transform().position();
    if (target->moduleHealthHandler)
        at = target->moduleHealthHandler->transform().position();
    platform::vec3 aim = pwc->mainCamera->world_to_screen_point(at);
    if (aim.z <= 0)
        return;
    if (!pressed_)
    {
        // Press in the middle of the play area, away from the buttons along the edges.
        pointer_ = screen * platform::vec2(0.5f, 0.45f);
        input.press_pointer(pointer_);
        pressed_ = true;
        return;
    }
    platform::vec3 marker = pwc->targetUI->transform().position();
    platform::vec2 want(aim.x - marker.x, aim.y - marker.y);
    float len = glm::length(want);
    if (len > kAimStep)
        want *= kAimStep / len;
    float per_pixel = pwc->aimMoveSpeed * world.time().delta_time();
    if (per_pixel <= 0)
        return;
    pointer_ += want / per_pixel;
    if (pointer_.x < 0 || pointer_.y < 0 || pointer_.x > screen.x || pointer_.y > screen.y)
    {
        // Out of room to drag: lift (the FL power fires) and press again next frame.
        input.release_pointer();
        pressed_ = false;
        return;
    }
    input.move_pointer(pointer_);
}
} // namespace game
