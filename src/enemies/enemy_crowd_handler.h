// EnemyCrowdHandler: the one wave spawner of the run scene. It builds the scripted waves, then
// random ones, places their units, hands out target points, asks the camera for the wave's view,
// keeps the wave's living units, and pays experience and counts the kill when one is destroyed.
#pragma once

#include "platform/core/component.h"
#include "platform/core/fixed.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <span>
#include <string>
#include <vector>

namespace game
{
class EnemyModuleHandler;

class EnemyCrowdHandler final : public platform::Component
{
public:
    GW_ENUM(VehicleTypes, None, PoliceCarEasy, PoliceCarMedium, BikeEasy, BikeMedium, ATVBikeEasy,
            ATVBikeMedium, FloraEasy, FloraMedium, JeepEasy, JeepMedium);
    GW_ENUM(ViewType, LeftView, BackView);
    GW_ENUM(PositionPattern, common, Pattern1, Pattern2);

    struct WaveData
    {
        using gw_record_tag = void;
        std::vector<VehicleTypes> enemyTypes; // one per slot; the value minus 1 indexes enemyList
        ViewType viewType = ViewType::LeftView;
        PositionPattern positionPattern = PositionPattern::common;
    };

    struct WavePatternModuleData
    {
        using gw_record_tag = void;
        std::vector<platform::Ref<platform::Object>> startPosPoints; // by slot
        std::vector<platform::Ref<platform::Object>>
            targetPosPoints; // by slot; "BashPoint" attacks
    };

    struct ViewViseWavePatterns
    {
        using gw_record_tag = void;
        std::string Name;
        std::vector<WavePatternModuleData> wavePatternModuleDatas; // by PositionPattern
    };

    static inline platform::Ref<EnemyCrowdHandler> instance;
    std::vector<platform::Ref<platform::Object>> enemyList; // unit templates by VehicleTypes - 1
    std::vector<ViewViseWavePatterns> viewViseWavePositionPatterns; // by ViewType
    platform::Fixed<std::vector<WaveData>> waveDatas;               // scripted waves in play order
    int waveNumber = 0;                                             // the next wave to build
    ViewType currentViewType = ViewType::LeftView;
    PositionPattern currentPositionPattern = PositionPattern::common;
    std::vector<platform::Ref<EnemyModuleHandler>> enemyModuleHandlers; // living units by slot

    void GenerateWave();
    void SetEnemyModulePositions();
    void RemoveEnemyFromCrowd(platform::Ref<EnemyModuleHandler> enemyModuleHandler);
    platform::vec3 GetEnemyPosForAttack();
    platform::vec3 GetEnemyPosForAttack(platform::vec3 origin, float range);

    // Refuses wave data that breaks the limits the waves rely on.
    void check_load(platform::RuleFaults& faults) const;

    int waves_built = 0; // waves built in this scene, for the run report

private:
    void awake() override;
    void start() override;
    const WavePatternModuleData* pattern(ViewType view, PositionPattern which) const;
};
} // namespace game
