#include "enemies/enemy_crowd_handler.h"

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "enemies/car_animation_movement.h"
#include "enemies/car_module_handler.h"
#include "enemies/crowd_queries.h"
#include "enemies/enemy_module_handler.h"
#include "flow/flow_report.h"
#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "player/camera_movement.h"
#include "progression/xp_manager.h"

#include <algorithm>

namespace game
{
namespace
{
// Unit counts of a random wave, [min, max): the back view has room for more cars.
constexpr int kSideViewUnits[2] = {2, 4};
constexpr int kBackViewUnits[2] = {3, 7};
// The camera takes a new wave's view this long after the wave is built (seconds, scaled).
constexpr float kCameraDelay = 0.5f;
// Units start following their points one after another, this far apart (seconds, scaled).
constexpr float kFirstFollowDelay = 0.5f;
constexpr float kFollowDelayStep = 1.0f;
} // namespace

GW_RECORD(EnemyCrowdHandler::WaveData)
{
    GW_FIELD(enemyTypes);
    GW_FIELD(viewType);
    GW_FIELD(positionPattern);
}

GW_RECORD(EnemyCrowdHandler::WavePatternModuleData)
{
    GW_FIELD(startPosPoints);
    GW_FIELD(targetPosPoints);
}

GW_RECORD(EnemyCrowdHandler::ViewViseWavePatterns)
{
    GW_FIELD(Name);
    GW_FIELD(wavePatternModuleDatas);
}

GW_COMPONENT(EnemyCrowdHandler)
{
    using AnyUnit = platform::vec3 (EnemyCrowdHandler::*)();
    using UnitInRange = platform::vec3 (EnemyCrowdHandler::*)(platform::vec3, float);
    GW_FIELD(enemyList).required();
    GW_FIELD(viewViseWavePositionPatterns).required();
    GW_FIELD(waveDatas);
    GW_FIELD(waveNumber).min(0);
    GW_FIELD(currentViewType);
    GW_FIELD(currentPositionPattern);
    GW_FIELD(enemyModuleHandlers);
    GW_CHECK(check_load);
    GW_OP(GenerateWave);
    GW_OP(SetEnemyModulePositions);
    GW_OP(RemoveEnemyFromCrowd);
    // Both overloads answer to the one name; a call by name takes the one its arguments fit.
    reg.template op<static_cast<AnyUnit>(&Self::GetEnemyPosForAttack)>("GetEnemyPosForAttack");
    reg.template op<static_cast<UnitInRange>(&Self::GetEnemyPosForAttack)>("GetEnemyPosForAttack");
}

// [SECTION] Lifecycle
void EnemyCrowdHandler::awake()
{
    instance = this;
    record_waves(0);
}

void EnemyCrowdHandler::start()
{
    GenerateWave();
}

// The wave data must fit the waves, or a wave could be left with no units and no way to the next:
// refused when the file loads, naming the field. The unit templates are checked for what the
// spawner and the movement reach on them.
void EnemyCrowdHandler::check_load(platform::RuleFaults& faults) const
{
    const auto& type_names = platform::enum_info<VehicleTypes>();
    for (size_t t = 0; t < enemyList.size(); ++t)
    {
        const std::string field = "enemyList[" + std::to_string(t) + "]";
        const platform::Object* tmpl = enemyList[t].get();
        if (!tmpl)
            continue; // the field's own rules name a missing reference
        const EnemyModuleHandler* unit = tmpl->get_component<EnemyModuleHandler>();
        if (!unit || !tmpl->get_component<DestructionModuleHandler>())
        {
            faults.add(
                field,
                "template \"" + tmpl->name +
                    "\" needs an EnemyModuleHandler and a DestructionModuleHandler on its root");
            continue;
        }
        const CarAnimationMovement* drive =
            unit->carModuleHandler ? unit->carModuleHandler->carAnimationMovement.get() : nullptr;
        const size_t d = static_cast<size_t>(unit->difficulty);
        if (drive && drive->carType == CarAnimationMovement::CarType::Normal &&
            d >= drive->bashTimerDifficulty.size())
            faults.add(field, "template \"" + tmpl->name + "\" is " +
                                  std::string(
                                      platform::enum_info<EnemyModuleHandler::Difficulty>().name_of(
                                          static_cast<int>(d))) +
                                  " but its CarAnimationMovement.bashTimerDifficulty has " +
                                  std::to_string(drive->bashTimerDifficulty.size()) + " entries");
    }
    for (size_t w = 0; w < waveDatas.size(); ++w)
    {
        const WaveData& wave = waveDatas[w];
        const std::string field = "waveDatas[" + std::to_string(w) + "]";
        if (wave.enemyTypes.empty())
            faults.add(field + ".enemyTypes", "a scripted wave with no units could never end");
        for (size_t i = 0; i < wave.enemyTypes.size(); ++i)
        {
            const int t = static_cast<int>(wave.enemyTypes[i]) - 1;
            if (t < 0 || t >= static_cast<int>(enemyList.size()))
                faults.add(field + ".enemyTypes[" + std::to_string(i) + "]",
                           std::string(type_names.name_of(t + 1)) +
                               " has no template in enemyList (" +
                               std::to_string(enemyList.size()) + " templates)");
        }
        const WavePatternModuleData* p = pattern(wave.viewType, wave.positionPattern);
        const std::string pattern_name(
            platform::enum_info<PositionPattern>().name_of(static_cast<int>(wave.positionPattern)));
        if (!p)
            faults.add(field + ".positionPattern",
                       "view " + std::to_string(static_cast<int>(wave.viewType)) +
                           " has no pattern " + pattern_name);
        else if (p->startPosPoints.size() < wave.enemyTypes.size() ||
                 p->targetPosPoints.size() < wave.enemyTypes.size())
            faults.add(
                field,
                "pattern " + pattern_name + " of view " +
                    std::to_string(static_cast<int>(wave.viewType)) + " has " +
                    std::to_string(std::min(p->startPosPoints.size(), p->targetPosPoints.size())) +
                    " points for " + std::to_string(wave.enemyTypes.size()) + " units");
    }
    for (int view = 0; view < 2; ++view)
    {
        const WavePatternModuleData* p =
            pattern(static_cast<ViewType>(view), PositionPattern::common);
        const size_t need =
            static_cast<size_t>((view == 0 ? kSideViewUnits : kBackViewUnits)[1] - 1);
        if (!p || p->startPosPoints.size() < need || p->targetPosPoints.size() < need)
            faults.add("viewViseWavePositionPatterns[" + std::to_string(view) + "]",
                       "random waves need a common pattern with " + std::to_string(need) +
                           " start and target points");
    }
}

const EnemyCrowdHandler::WavePatternModuleData* EnemyCrowdHandler::pattern(
    ViewType view, PositionPattern which) const
{
    size_t v = static_cast<size_t>(view), p = static_cast<size_t>(which);
    if (v >= viewViseWavePositionPatterns.size() ||
        p >= viewViseWavePositionPatterns[v].wavePatternModuleDatas.size())
        return nullptr;
    return &viewViseWavePositionPatterns[v].wavePatternModuleDatas[p];
}

// [SECTION] Waves
void EnemyCrowdHandler::GenerateWave()
{
    platform::Random& random = world().random();
    // Both rolls are made for every wave, scripted ones too, so a seed gives the same run.
    int view = random.range(0, 2);
    const int* counts = view == 1 ? kBackViewUnits : kSideViewUnits;
    int count = random.range(counts[0], counts[1]);
    currentPositionPattern = PositionPattern::common;
    const bool scripted = waveNumber < static_cast<int>(waveDatas.size());
    if (scripted)
    {
        const WaveData& wave = waveDatas[static_cast<size_t>(waveNumber)];
        view = static_cast<int>(wave.viewType);
        count = static_cast<int>(wave.enemyTypes.size());
        currentPositionPattern = wave.positionPattern;
    }
    enemyModuleHandlers.clear();
    const WavePatternModuleData* slots =
        pattern(static_cast<ViewType>(view), currentPositionPattern);
    for (int i = 0; i < count; ++i)
    {
        const size_t slot = static_cast<size_t>(i);
        int index =
            scripted
                ? static_cast<int>(waveDatas[static_cast<size_t>(waveNumber)].enemyTypes[slot]) - 1
                : random.range(0, static_cast<int>(enemyList.size()));
        // Faults of the data are refused at load; a slot past a list set in play is skipped.
        if (index < 0 || index >= static_cast<int>(enemyList.size()) || !enemyList[index] ||
            !slots || slot >= slots->startPosPoints.size() || !slots->startPosPoints[slot])
            continue;
        const platform::Object& tmpl = *enemyList[static_cast<size_t>(index)];
        platform::Object& unit = world().instantiate(
            tmpl, slots->startPosPoints[slot]->transform().position(), tmpl.transform().rotation());
        if (EnemyModuleHandler* record = unit.get_component<EnemyModuleHandler>())
            enemyModuleHandlers.push_back(record);
        else
            platform::report_fault(*this, "enemyList",
                                   "template \"" + tmpl.name + "\" has no EnemyModuleHandler");
        unit.set_active(true);
    }
    if (CameraMovement::instance)
        CameraMovement::instance->ChangeCameraAngle(view, kCameraDelay);
    currentViewType = static_cast<ViewType>(view);
    SetEnemyModulePositions();
    ++waveNumber;
    record_waves(++waves_built);
    // A wave that got no unit could never end: go on to the next, but only while scripted waves
    // remain to try, so broken random data cannot loop.
    if (enemyModuleHandlers.empty())
    {
        platform::report_fault(*this, "waveDatas",
                               "wave " + std::to_string(waveNumber - 1) + " got no units");
        if (waveNumber <= static_cast<int>(waveDatas.size()))
            GenerateWave();
    }
}

void EnemyCrowdHandler::SetEnemyModulePositions()
{
    const WavePatternModuleData* slots = pattern(currentViewType, currentPositionPattern);
    for (size_t i = 0; i < enemyModuleHandlers.size(); ++i)
    {
        if (!slots || i >= slots->targetPosPoints.size())
            return; // refused at load
        if (enemyModuleHandlers[i])
            enemyModuleHandlers[i]->RepositionModule(slots->targetPosPoints[i],
                                                     kFirstFollowDelay +
                                                         kFollowDelayStep * static_cast<float>(i));
    }
}

void EnemyCrowdHandler::RemoveEnemyFromCrowd(platform::Ref<EnemyModuleHandler> enemyModuleHandler)
{
    if (!enemyModuleHandler)
        return;
    auto it = std::find(enemyModuleHandlers.begin(), enemyModuleHandlers.end(), enemyModuleHandler);
    if (it == enemyModuleHandlers.end())
        return; // a second report, or a unit of an earlier wave
    enemyModuleHandlers.erase(it);
    if (currentPositionPattern == PositionPattern::Pattern1 &&
        currentViewType == ViewType::LeftView)
        SetEnemyModulePositions();
    // The next wave is built before this kill is paid, inside this very call.
    if (enemyModuleHandlers.empty())
        GenerateWave();
    DestructionModuleHandler* module =
        enemyModuleHandler->get_component<DestructionModuleHandler>();
    if (!module || !module->moduleHealthHandler || !module->moduleHealthHandler->healthHandler)
        platform::report_fault(*this, "enemyModuleHandlers",
                               enemyModuleHandler->object().path() + " has no module health");
    else if (XpManager::instance)
        XpManager::instance->UpdateXPOnKill(
            static_cast<int>(module->moduleHealthHandler->healthHandler->startHealth));
    if (GameManager::instance)
        GameManager::instance->RegisterKill();
}

// [SECTION] Targets for the player's automatic weapons
platform::vec3 EnemyCrowdHandler::GetEnemyPosForAttack()
{
    return random_unit_position(enemyModuleHandlers, world().random());
}

platform::vec3 EnemyCrowdHandler::GetEnemyPosForAttack(platform::vec3 origin, float range)
{
    return unit_in_range_position(enemyModuleHandlers, origin, range);
}
} // namespace game
