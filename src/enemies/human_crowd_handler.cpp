/*
 * Makes one humanoid at each start point when the scene starts and gives each a point to walk to.
 * start() fills humoidEnemyHandlers, and SetEnemyPositions() then pairs that list with the target
 * points by index.
 */
#include "enemies/human_crowd_handler.h"

#include "enemies/humoid_enemy_handler.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace game
{
GW_COMPONENT(HumanCrowdHandler)
{
    GW_FIELD(humoindInitCrowdPoints);
    GW_FIELD(humoindCrowdTargetPoints);
    GW_FIELD(humoidEnemy).required();
    GW_FIELD(humoidEnemyHandlers);
    GW_OP(SetEnemyPositions);
    GW_CHECK(check_load);
}

// Every humanoid needs a point to walk to; a crowd short of them is refused rather than left
// with gunmen standing where they were made.
void HumanCrowdHandler::check_load(platform::RuleFaults& faults) const
{
    if (humoindCrowdTargetPoints.size() < humoindInitCrowdPoints.size())
        faults.add("humoindCrowdTargetPoints",
                   "has " + std::to_string(humoindCrowdTargetPoints.size()) + " points for " +
                       std::to_string(humoindInitCrowdPoints.size()) + " humoindInitCrowdPoints");
    if (humoidEnemy && !humoidEnemy->get_component<HumoidEnemyHandler>())
        faults.add("humoidEnemy",
                   "the template " + humoidEnemy->name + " has no HumoidEnemyHandler on its root");
}

void HumanCrowdHandler::start()
{
    // Entries already in the list would shift the new humanoids away from their target points.
    humoidEnemyHandlers.clear();
    if (!humoidEnemy)
        return;
    const platform::Object& tmpl = *humoidEnemy;
    for (const platform::Ref<platform::Object>& point : humoindInitCrowdPoints)
    {
        // An unset point adds no entry, so later humanoids move up: with the second of three
        // points unset, the third point's humanoid has index 1 and gets target point 1.
        if (!point)
            continue;
        platform::Object& copy =
            world().instantiate(tmpl, point->transform().position(), tmpl.transform().rotation());
        humoidEnemyHandlers.emplace_back(copy.get_component<HumoidEnemyHandler>());
        copy.set_active(true);
    }
    SetEnemyPositions();
}

void HumanCrowdHandler::SetEnemyPositions()
{
    for (size_t i = 0; i < humoidEnemyHandlers.size(); ++i)
    {
        if (i >= humoindCrowdTargetPoints.size())
        {
            platform::report_fault(*this, "humoindCrowdTargetPoints",
                                   "no target point for humanoid " + std::to_string(i));
            // Every later index is past the end as well, so one fault is enough.
            return;
        }
        // A copy without the handler keeps its null entry, so the others keep their indexes.
        if (humoidEnemyHandlers[i])
            humoidEnemyHandlers[i]->targetPoint = humoindCrowdTargetPoints[i];
    }
}
} // namespace game
