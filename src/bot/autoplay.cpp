/*
 * Plays the game unattended, one call of step a frame. The tuning file is read on the first step,
 * and a scene load resets the per-scene state; then the menu follows a scripted plan of presses,
 * while the run scene chooses between an end-of-run plan, the upgrade cards and the fight. The
 * fight holds one virtual finger, whose state pressed_ and pointer_ carry from frame to frame, and
 * drags it until the aim marker meets the chosen target. Last in each step a watchdog reports a
 * fault when nothing has progressed for too long.
 */
#include "bot/autoplay.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/enemy_shoot_rig_handler.h"
#include "flow/game_manager.h"
#include "platform/app/runner.h"
#include "platform/app/script.h"
#include "platform/core/load_context.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/interface.h"
#include "player/player_car_controller.h"
#include "player/player_weapon_controller.h"
#include "progression/upgrade_cards_handler.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game
{
// One scripted press: once the object `when` is active and has stayed so for `wait` seconds,
// `click` is pressed. `screen` is the name logged and given in a stuck report meanwhile.
GW_RECORD(Autoplay::Step)
{
    GW_FIELD(screen).required();
    GW_FIELD(when).required();
    GW_FIELD(click).required();
    GW_FIELD(wait).min(0.0f).max(60.0f);
}

GW_RECORD(Autoplay::Plan)
{
    GW_FIELD(steps);
    // The screen name taken once the steps are used up, so a scene change that never comes is
    // reported under it.
    GW_FIELD(after).required();
}

GW_RECORD(Autoplay::Tuning)
{
    GW_FIELD(launch_menu);
    GW_FIELD(return_menu);
    GW_FIELD(game_over_again);
    GW_FIELD(game_over_menu);
    GW_FIELD(level_complete);
    // The lower bound of 1 matters: play_run takes a remainder by this number.
    GW_FIELD(menu_every_runs).min(1).max(1000);
    // The furthest the marker is asked to travel in one frame, in screen pixels; fight scales
    // longer gaps down to it.
    GW_FIELD(aim_step).min(1.0f).max(1000.0f);
    GW_FIELD(grip);
    GW_FIELD(regrip_over).required();
    GW_FIELD(bash_range).min(0.0f).max(1000.0f);
    GW_FIELD(card_wait).min(0.0f).max(60.0f);
    GW_FIELD(card_priority);
    GW_FIELD(watchdog_seconds).min(1.0f).max(3600.0f);
}

namespace
{
constexpr int kMenuScene = 1, kRunScene = 2;
constexpr int kDodge = 0, kFLBomb = 1, kBash = 2; // FL power numbers
// Starts with a slash because step appends it directly to the assets folder.
constexpr const char* kTuningFile = "/bot/autoplay.json";

bool shown(const platform::Ref<platform::Object>& o)
{
    return o && o->active_in_hierarchy();
}
} // namespace

void install_autoplay()
{
    // One bot for the whole process: its counts of menu visits and ended runs must outlive the
    // scenes, since they decide which plan comes next.
    static Autoplay bot;
    platform::set_autoplay_driver([](platform::World& w) { bot.step(w); });
}

// Reads, parses and checks the tuning, gathering the errors in ctx so that they are reported
// together. Returns false on any error, and step then does nothing from there on.
bool Autoplay::load_tuning(const std::string& path)
{
    // Set before the outcome is known, so a bad file is reported once and not read again every
    // frame.
    loaded_ = true;
    platform::LoadContext ctx;
    ctx.file = path;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        ctx.error("cannot read the bot's tuning");
    else
    {
        // Parses without exceptions and with comments allowed. Bad text, an empty file included,
        // comes back as a discarded value.
        platform::Json j = platform::Json::parse(text.str(), nullptr, false, true);
        if (j.is_discarded())
            ctx.error("not JSON");
        else if (load_record(j, &tuning_, platform::record_of<Tuning>(), ctx))
        {
            std::vector<std::string> faults;
            platform::check_fields(&tuning_, platform::record_of<Tuning>(), path + ": ", faults);
            ctx.add_errors(faults);
        }
    }
    for (const std::string& e : ctx.errors())
        platform::report_fault("autoplay: " + e);
    usable_ = !ctx.failed();
    return usable_;
}

// Callers repeat this every frame. Only a change of name logs and restarts the watchdog's clock,
// so staying on one screen lets idle_ grow.
void Autoplay::set_screen(const std::string& name)
{
    if (name == screen_)
        return;
    screen_ = name;
    idle_ = 0;
    platform::log_info("autoplay: " + name);
}

void Autoplay::step(platform::World& world)
{
    if (!loaded_)
        load_tuning(platform::assets_folder() + kTuningFile);
    if (!usable_)
        return;
    // Compares the count of loads, not the scene number, so playing the run scene again also
    // resets the state.
    if (world.scene_loads() != scene_load_)
        enter_scene(world);
    if (scene_ == kMenuScene && plan_)
        play_plan(world, *plan_);
    else if (scene_ == kRunScene)
        play_run(world);
    watch(world);
}

// Drops what belonged to the old scene. A plan left over from the last run would keep play_run
// from choosing a new one.
void Autoplay::enter_scene(platform::World& world)
{
    scene_load_ = world.scene_loads();
    scene_ = world.active_scene();
    plan_ = nullptr;
    plan_step_ = 0;
    step_ready_ = 0;
    card_pressed_ = false;
    sca_count_ = 0;
    // A finger still down would carry its press into the new scene.
    if (pressed_)
        world.input().release_pointer();
    pressed_ = false;
    // The first visit to the menu takes launch_menu, later ones return_menu. Both point into
    // tuning_, which must stay in place while a plan is played.
    if (scene_ == kMenuScene)
        plan_ = menu_visits_++ == 0 ? &tuning_.launch_menu : &tuning_.return_menu;
    set_screen(scene_ == kMenuScene ? "menu" : scene_ == kRunScene ? "run" : "loader");
    // set_screen leaves the clock alone when the name is unchanged, as from run to run, so it is
    // restarted here.
    idle_ = 0;
}

// [SECTION] Screens
bool Autoplay::press_if_ready(platform::World& world, platform::Object& object)
{
    platform::RectTransform* rect = object.get_component<platform::RectTransform>();
    if (!rect)
        return false;
    // Layout runs first, as the on-screen test and the raycast below read its rectangles.
    platform::InterfaceLayout::run(world, platform::screen_size(world), layout_);
    if (!rect->on_screen())
        return false;
    // An object without a Button may still be pressed; only a Button that is not interactable
    // rules it out.
    if (platform::Button* b = object.get_component<platform::Button>(); b && !b->interactable)
        return false;
    // Only what a finger would reach: the object (or a child of it) is the topmost target.
    hits_.clear();
    platform::raycast_interface(world, rect->screen_center(), hits_);
    bool reachable = false;
    // Climbs from the topmost hit towards the root, so a label on a button counts as the button,
    // while a panel covering it does not.
    if (!hits_.empty())
        for (const platform::Object* o = hits_.front(); o && !reachable; o = o->parent())
            reachable = o == &object;
    if (!reachable)
        return false;
    std::string error;
    if (platform::click_interface_object(world, object, error))
        return true;
    platform::log_warning("autoplay: cannot press " + object.name + ": " + error);
    return false;
}

// Plays the current step of the plan, at most one press a frame.
void Autoplay::play_plan(platform::World& world, const Plan& plan)
{
    if (plan_step_ >= plan.steps.size())
    {
        set_screen(plan.after);
        return;
    }
    const Step& s = plan.steps[plan_step_];
    set_screen(s.screen);
    platform::Object* when = platform::find_script_object(world, s.when);
    platform::Object* click = platform::find_script_object(world, s.click);
    if (!when || !when->active_in_hierarchy() || !click)
    {
        // The wait must be unbroken: if the object goes away, counting starts over.
        step_ready_ = 0;
        return;
    }
    // Unscaled time, so the wait also runs out while the game's time is stopped. A wait of 0.5 s
    // takes about 30 frames at 60 a second.
    step_ready_ += world.time().unscaled_delta_time();
    if (step_ready_ < s.wait || !press_if_ready(world, *click))
        return;
    ++plan_step_;
    step_ready_ = 0;
    // The next step may have the same screen name, which would not restart the clock by itself.
    idle_ = 0;
}

// While the card panel is open: lift the finger first, then press the card wanted most.
bool Autoplay::choose_card(platform::World& world)
{
    UpgradeCardsHandler* cards = UpgradeCardsHandler::instance.get();
    if (!cards || !cards->upgradePanelActive || !shown(cards->UpgradeCardHolderPanel))
    {
        card_pressed_ = false;
        card_ready_ = 0;
        return false;
    }
    set_screen("cards");
    if (pressed_)
    {
        lift(world, pointer_);
        return true;
    }
    card_ready_ += world.time().unscaled_delta_time();
    if (card_pressed_ || card_ready_ < tuning_.card_wait)
        return true;
    UpgradeCardInfo* best = nullptr;
    size_t best_rank = SIZE_MAX;
    for (const UpgradeCardsHandler::AlignedCardAndRefs& layout : cards->alignedCards)
    {
        if (!shown(layout.cardsParent))
            continue;
        for (const platform::Ref<UpgradeCardInfo>& card : layout.upgradeCards)
        {
            if (!card || !card->object().active_in_hierarchy())
                continue;
            const auto& prio = tuning_.card_priority;
            // The rank is the position in card_priority, and an unlisted card gets the list's
            // length. With priorities 5, 2, 9, card 2 ranks 1 and card 7 ranks 3, behind all
            // listed ones. On equal ranks the first card found stays.
            size_t rank = static_cast<size_t>(
                std::find(prio.begin(), prio.end(), card->cardInfo.propertyNumber) - prio.begin());
            if (!best || rank < best_rank)
            {
                best = card.get();
                best_rank = rank;
            }
        }
    }
    if (best && press_if_ready(world, best->object()))
        card_pressed_ = true; // one press per opening of the panel
    return true;
}

void Autoplay::play_run(platform::World& world)
{
    GameManager* gm = GameManager::instance.get();
    if (gm && (gm->gameState == GameManager::GameState::GameOver ||
               gm->gameState == GameManager::GameState::LevelComplete))
    {
        if (pressed_)
            lift(world, pointer_);
        // plan_ is null until the run ends, so this block counts each run once and the choice
        // holds until the next scene load.
        if (!plan_)
        {
            ++runs_ended_;
            // With menu_every_runs at 3, ended runs 1, 4 and 7 go to the menu and the others play
            // again; a completed level has its own plan either way.
            const bool menu = (runs_ended_ - 1) % tuning_.menu_every_runs == 0;
            plan_ = gm->gameState == GameManager::GameState::LevelComplete ? &tuning_.level_complete
                    : menu                                                 ? &tuning_.game_over_menu
                           : &tuning_.game_over_again;
            plan_step_ = 0;
            step_ready_ = 0;
        }
        play_plan(world, *plan_);
        return;
    }
    if (choose_card(world))
        return;
    set_screen("run");
    PlayerWeaponController* pwc = PlayerWeaponController::instance.get();
    if (pwc && pwc->mainCamera && pwc->targetUI)
        fight(world, *pwc);
}

// [SECTION] Fighting
// The nearest threat: a car in its side attack, then a unit with a gunman aiming, then the nearest
// unit still standing.
DestructionModuleHandler* Autoplay::pick_target(platform::World& world, platform::vec3 eye)
{
    rigs_.clear();
    world.find_objects_of_type(rigs_);
    aiming_.clear();
    // Matching the capacity of rigs_ means aiming_ reaches the heap only after rigs_ itself has
    // grown.
    aiming_.reserve(rigs_.capacity()); // one a rig at most
    for (const EnemyShootRigHandler* rig : rigs_)
        if (rig->canShoot)
            aiming_.push_back(rig->object().get_component_in_parent<DestructionModuleHandler>());
    units_.clear();
    world.find_objects_of_type(units_);
    DestructionModuleHandler* target = nullptr;
    int best_threat = -1;
    float best = 0;
    for (DestructionModuleHandler* u : units_)
    {
        if (u->playerSide != DestructionModuleHandler::PlayerSide::Enemy || u->moduleIsDestroyed)
            continue;
        const CarAnimationMovement* car = u->get_component<CarAnimationMovement>();
        const bool aiming = std::find(aiming_.begin(), aiming_.end(), u) != aiming_.end();
        const int threat = car && car->isSCA ? 2 : aiming ? 1 : 0;
        const float d = glm::length(u->transform().position() - eye);
        // Threat outranks distance: a car in its side attack at 40 beats an aiming gunman at 10.
        // Distance decides only between equal threats.
        if (threat > best_threat || (threat == best_threat && d < best))
        {
            target = u;
            best_threat = threat;
            best = d;
        }
    }
    return target;
}

// Whether a lift on the play area now would pay: a dodge as a side attack starts, a bash beside
// an enemy car, the FL bomb once it is ready.
bool Autoplay::fl_power_pays(platform::World& world, PlayerWeaponController& pwc,
                             DestructionModuleHandler* target)
{
    cars_.clear();
    world.find_objects_of_type(cars_);
    int sca = 0;
    float nearest_car = 1e30f;
    const PlayerCarController* player = pwc.playerCarController.get();
    for (const CarAnimationMovement* car : cars_)
    {
        sca += car->isSCA ? 1 : 0;
        if (player)
            nearest_car = std::min(nearest_car, glm::length(car->transform().position() -
                                                            player->transform().position()));
    }
    // True only on the call where the count rises, so a lasting attack asks for one dodge. This is
    // why fight calls here every frame, even with the finger up.
    const bool attack_started = sca > sca_count_;
    sca_count_ = sca;
    const bool car_free =
        player && player->carAttackType == PlayerCarController::CarAttackType::None;
    switch (pwc.selectedFLPower)
    {
    case kDodge:
        return attack_started && car_free;
    case kBash:
        return car_free && nearest_car <= tuning_.bash_range;
    case kFLBomb:
        return target && pwc.FLbombPowerTimer <= 0;
    default:
        return false;
    }
}

void Autoplay::lift(platform::World& world, platform::vec2 at)
{
    // Where the finger goes up matters: over the play area it may fire the FL power, so callers
    // pick the point.
    world.input().release_pointer(at);
    pressed_ = false;
}

// Lifts over a HUD element, where a lift fires no FL power; the next frame grips again.
void Autoplay::regrip(platform::World& world)
{
    platform::Object* hud = platform::find_script_object(world, tuning_.regrip_over);
    platform::RectTransform* rect = hud ? hud->get_component<platform::RectTransform>() : nullptr;
    if (!rect)
        platform::report_fault("autoplay: regrip_over \"" + tuning_.regrip_over +
                               "\": no interface object (not found)");
    // Without the HUD element the finger still goes up, at its present place.
    lift(world, rect ? rect->screen_center() : pointer_);
}

void Autoplay::fight(platform::World& world, PlayerWeaponController& pwc)
{
    platform::Input& input = world.input();
    const platform::vec2 screen = platform::screen_size(world);
    DestructionModuleHandler* target = pick_target(world, pwc.mainCamera->transform().position());
    const bool fl_now = fl_power_pays(world, pwc, target);
    if (!pressed_)
    {
        if (!target)
            return;
        // The grip is relative to the screen size, so one tuning fits different resolutions.
        // Dragging waits for the next frame.
        pointer_ = screen * tuning_.grip;
        input.press_pointer(pointer_);
        pressed_ = true;
        return;
    }
    if (fl_now)
    {
        lift(world, pointer_);
        return;
    }
    if (!target)
    {
        regrip(world); // nothing to shoot: let go without spending the FL power
        return;
    }
    // Aim at the part that carries the unit's health: the root sits at ground level, where shots
    // end in the chassis once a door is gone.
    platform::vec3 at = target->transform().position();
    if (target->moduleHealthHandler)
        at = target->moduleHealthHandler->transform().position();
    const platform::vec3 aim = pwc.mainCamera->world_to_screen_point(at);
    // The target is behind the camera, where its screen position is no guide for aiming; the
    // finger holds still.
    if (aim.z <= 0)
        return;
    const platform::vec3 marker = pwc.targetUI->transform().position();
    platform::vec2 want(aim.x - marker.x, aim.y - marker.y);
    const float len = glm::length(want);
    // Keeps the direction and shortens the step: a gap of (300, 400) is 500 long, so with aim_step
    // 100 it becomes (60, 80).
    if (len > tuning_.aim_step)
        want *= tuning_.aim_step / len;
    // How far the marker moves for each pixel of drag, so dividing by it turns marker travel into
    // finger travel. At speed 30 and 1/60 s it is 0.5, and (60, 80) needs a drag of (120, 160). A
    // frame with no game time gives 0 and must not reach the division.
    const float per_pixel = pwc.aimMoveSpeed * world.time().delta_time();
    if (per_pixel <= 0)
        return;
    const platform::vec2 next = pointer_ + want / per_pixel;
    if (next.x < 0 || next.y < 0 || next.x > screen.x || next.y > screen.y)
    {
        regrip(world); // out of room to drag
        return;
    }
    pointer_ = next;
    input.move_pointer(pointer_);
}

// [SECTION] Watchdog
// Changes whenever the fight moves: kills, any unit's or the player's health.
double Autoplay::fight_signature(platform::World& world)
{
    double sum = 0;
    units_.clear();
    world.find_objects_of_type(units_);
    for (DestructionModuleHandler* u : units_)
    {
        sum += 1;
        if (u->moduleHealthHandler && u->moduleHealthHandler->healthHandler)
            sum += u->moduleHealthHandler->healthHandler->currentHealth;
    }
    if (GameManager* gm = GameManager::instance.get())
        sum += 1e6 * gm->enemyKillCount;
    return sum;
}

void Autoplay::watch(platform::World& world)
{
    idle_ += world.time().unscaled_delta_time();
    // Only the fight is judged by its signature. On other screens the clock restarts through a new
    // screen name, a plan's press or a scene load.
    if (screen_ == "run")
    {
        const double s = fight_signature(world);
        if (s != last_signature_)
            idle_ = 0;
        last_signature_ = s;
    }
    if (idle_ < tuning_.watchdog_seconds)
        return;
    // Restarting here spaces the reports watchdog_seconds apart instead of one every frame.
    idle_ = 0;
    platform::report_fault("bot stuck: " + screen_);
}
} // namespace game
