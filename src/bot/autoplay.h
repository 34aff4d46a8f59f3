// The autoplay bot: plays whole runs from launch through the same pointer and clicks a player
// uses (menu, ladder, next match, heist, fighting, cards, end screen), for the headless demo, soak
// runs and balance reports. It reads the game's state and never calls an operation or writes a
// field; its tuning is assets/bot/autoplay.json.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/interface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{
class World;
class Object;
} // namespace platform

namespace game
{
class DestructionModuleHandler;
class CarAnimationMovement;
class EnemyShootRigHandler;
class PlayerWeaponController;

// Makes the bot the runner's --autoplay driver.
void install_autoplay();

class Autoplay
{
public:
    // One press of a screen: once `when` is shown and `click` lies uppermost under its own
    // centre, wait `wait` seconds of real frame time and press `click`.
    struct Step
    {
        using gw_record_tag = void;
        std::string screen; // the screen's name while this step waits (the watchdog says it)
        std::string when;   // an interface object that tells the screen is ready
        std::string click;  // the object pressed
        float wait = 0.5f;  // seconds
    };
    // The presses of one visit of a screen, then the name of what follows until the scene goes.
    struct Plan
    {
        using gw_record_tag = void;
        std::vector<Step> steps;
        std::string after;
    };
    struct Tuning
    {
        using gw_record_tag = void;
        Plan launch_menu;        // the main menu as the game opens
        Plan return_menu;        // the main menu after a run: ladder, next match, play
        Plan game_over_again;    // end screen: one more run
        Plan game_over_menu;     // end screen: back to the main menu
        Plan level_complete;     // the level-complete panel
        int menu_every_runs = 2; // the first run and every this many after it end in the menu
        float aim_step = 30;     // largest marker move per frame, pixels
        platform::vec2 grip{0.5f, 0.45f}; // where the finger goes down, as a share of the screen
        std::string regrip_over;          // HUD element to lift over when no FL power should fire
        float bash_range = 8;             // world units between the cars within which a bash pays
        float card_wait = 0.3f;           // seconds of real frame time before pressing a card
        std::vector<int> card_priority;   // power indexes, most wanted first
        float watchdog_seconds = 30;      // frame time without progress before "bot stuck"
    };

    // Reads the tuning from the assets folder; false with the message logged and reported.
    bool load_tuning(const std::string& path);
    void step(platform::World& world);

    // The screen the bot is on ("menu", "heist", "run", "cards", "end screen", ...).
    const std::string& screen() const { return screen_; }

private:
    void enter_scene(platform::World& world);
    void play_plan(platform::World& world, const Plan& plan);
    void play_run(platform::World& world);
    bool choose_card(platform::World& world);
    void fight(platform::World& world, PlayerWeaponController& pwc);
    DestructionModuleHandler* pick_target(platform::World& world, platform::vec3 eye);
    bool fl_power_pays(platform::World& world, PlayerWeaponController& pwc,
                       DestructionModuleHandler* target);
    // Presses `object` if it is uppermost under its own centre and its button takes presses.
    bool press_if_ready(platform::World& world, platform::Object& object);
    void lift(platform::World& world, platform::vec2 at);
    void regrip(platform::World& world);
    void set_screen(const std::string& name);
    void watch(platform::World& world);
    double fight_signature(platform::World& world);

    bool loaded_ = false, usable_ = false;
    Tuning tuning_;
    int scene_ = -1;
    uint64_t scene_load_ = 0; // AGAIN reloads the same build index: the load count tells
    int menu_visits_ = 0;
    int runs_ended_ = 0;
    const Plan* plan_ = nullptr;
    size_t plan_step_ = 0;
    double step_ready_ = 0; // frame time the current step's object has been shown
    std::string screen_ = "loader";
    bool pressed_ = false;
    bool card_pressed_ = false;
    double card_ready_ = 0;
    int sca_count_ = 0; // enemy cars in a side attack last frame
    platform::vec2 pointer_{0, 0};
    // Watchdog: frame time since the last sign of progress.
    double idle_ = 0;
    double last_signature_ = 0;
    std::vector<DestructionModuleHandler*> units_; // look-ups, kept for their capacity
    std::vector<CarAnimationMovement*> cars_;
    std::vector<EnemyShootRigHandler*> rigs_;
    std::vector<DestructionModuleHandler*> aiming_; // units with a gunman whose aim is steady
    std::vector<platform::Object*> hits_;
    std::vector<platform::InterfaceElement> layout_;
};
} // namespace game
