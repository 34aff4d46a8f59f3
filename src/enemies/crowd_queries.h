// The position queries every crowd answers for the player's automatic weapons (bombs pick any unit,
// drones the nearest in range), and the small steps the car and bike crowds share.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace game
{
class EnemyModuleHandler;

// A unit drawn uniformly from `units`, or the zero vector for none.
template <class Unit>
platform::vec3 random_unit_position(const std::vector<Unit>& units, platform::Random& random)
{
    if (units.empty())
        return platform::vec3(0);
    const Unit& u = units[static_cast<size_t>(random.range(0, static_cast<int>(units.size())))];
    return u ? u->transform().position() : platform::vec3(0);
}

// The nearest unit within `range`, but only when the first unit of the list is within range too:
// the choice starts from the first unit, and a zero choice is never replaced. Ties keep the
// earlier.
template <class Unit>
platform::vec3 unit_in_range_position(const std::vector<Unit>& units, platform::vec3 origin,
                                      float range)
{
    platform::vec3 choice(0);
    if (units.empty() || !units.front())
        return choice;
    const platform::vec3 first = units.front()->transform().position();
    if (glm::distance(origin, first) < range)
        choice = first;
    for (const Unit& unit : units)
    {
        if (!unit)
            continue;
        const platform::vec3 at = unit->transform().position();
        const float d = glm::distance(origin, at);
        if (d < range && glm::length(choice) != 0 && d < glm::distance(origin, choice))
            choice = at;
    }
    return choice;
}

// How many of `count` vehicles a crowd can place: one start and one target point each. Past that
// the crowd makes what it has points for and says so once.
int crowd_capacity(const platform::Component& crowd, int count,
                   const std::vector<platform::Ref<platform::Object>>& starts,
                   const std::vector<platform::Ref<platform::Object>>& targets, bool& told);

// Copies `tmpl` once per slot at the slot's start point (the template's own rotation, no parent),
// hands each copy's hub `Hub` to `setup` and then activates the copy. Returns the hubs in slot
// order.
template <class Hub, class Setup>
std::vector<platform::Ref<Hub>> instantiate_crowd(
    platform::Component& crowd, const platform::Ref<platform::Object>& tmpl,
    const std::vector<platform::Ref<platform::Object>>& starts, int count, Setup&& setup)
{
    std::vector<platform::Ref<Hub>> hubs;
    if (!tmpl)
    {
        platform::report_fault(crowd, "enemyCarObj", "the crowd has no template");
        return hubs;
    }
    for (int i = 0; i < count; ++i)
    {
        const platform::Ref<platform::Object>& at = starts[static_cast<size_t>(i)];
        if (!at)
            continue;
        platform::Object& copy = crowd.world().instantiate(*tmpl, at->transform().position(),
                                                           tmpl->transform().rotation());
        Hub* hub = copy.get_component<Hub>();
        if (!hub)
            platform::report_fault(crowd, "enemyCarObj",
                                   "template \"" + tmpl->name + "\" has no " +
                                       platform::type_of<Hub>().name);
        else
        {
            hubs.push_back(hub);
            setup(*hub);
        }
        copy.set_active(true);
    }
    return hubs;
}

// Makes `unit` the player's current enemy after `delay`, or clears the player's choice for none.
void set_player_enemy(platform::Ref<EnemyModuleHandler> unit, float delay);
} // namespace game
