// Small units for the damage tests: parts, a destruction module with two health bars, and a
// handle on the loaded world.
#pragma once

#include "damage/destruction_module_handler.h"
#include "damage/dm_part_damage_handler.h"
#include "damage/health_handler.h"
#include "enemies/enemy_crowd_handler.h"
#include "enemies/enemy_module_handler.h"
#include "headless_world.h"
#include "platform/ui/graphic.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fixture
{
using namespace game;

// A part entry: name, start health, kind and extra DMPartDamageHandler fields.
inline std::string part(const std::string& name, float health, const std::string& kind = "Common",
                        const std::string& extra = "", const std::string& more_components = "")
{
    return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "tag": "DMParts",
        "components": [{"type": "HealthHandler", "startHealth": )" +
           std::to_string(health) + R"(},
            {"type": "DMPartDamageHandler", "modulePart": ")" +
           kind + "\", \"partDamageAnimation\": \"#" + name + "/Animation\"" + extra + R"(},
            {"type": "MeshRenderer", "sharedMaterials": [{"color": [1, 0, 0]}, {"color": [0, 1, 0]}]},
            {"type": "Animation", "playAutomatically": false, "clips": [{"name": "PartDamageAnimation",
              "wrapMode": "Once", "curves": [{"property": "localScale.y", "keys": [[0, 1], [0.2, 0.9]]}]}]})" +
           more_components + "]}";
}

// A unit "Car" whose parts are listed in order, the module-health part named by `health_part`.
// `more_parts` (names) join the parts list after them; they sit in `children`.
inline std::string unit(const std::vector<std::string>& parts, const std::string& health_part,
                        const std::string& side = "Enemy", const std::string& children = "",
                        const std::vector<std::string>& more_parts = {},
                        const std::string& car_components = "")
{
    std::string list, entries;
    auto add = [&](const std::string& name) {
        list += (list.empty() ? "" : ", ") + std::string("\"#") + name + "/DMPartDamageHandler\"";
    };
    for (const std::string& p : parts)
    {
        std::string name = p.substr(p.find("\"name\": \"") + 9);
        add(name.substr(0, name.find('"')));
        entries += p + ",";
    }
    for (const std::string& name : more_parts)
        add(name);
    return R"({"objects": [
        {"name": "SlowMotion", "components": [{"type": "SlowMotionManager"}]},
        {"name": "Car", "id": "car", "components": [
            {"type": "DestructionModuleHandler", "dMPartDamageHandlers": [)" +
           list + R"(], "playerSide": ")" + side + R"(", "moduleHealthHandler": "#)" + health_part +
           R"(/DMPartDamageHandler", "flashMaterial": {"shader": "Unlit", "color": [1, 1, 1]},
             "iceAttackHandler": "#car/IceEffectHandler"},
            {"type": "IceEffectHandler"}, {"type": "EnemyModuleHandler"}, {"type": "Rigidbody", "isKinematic": true})" +
           car_components + R"(],
         "children": [)" +
           entries + children + R"(
            {"name": "Bar", "id": "bar", "components": [{"type": "HealthBarRefs",
                "sliderImage": "#fill/Image", "healthCountText": "#count/Text",
                "allViewHealthBarRefs": ["#bar2/HealthBarRefs"]}],
             "children": [{"name": "Fill", "id": "fill", "components": [{"type": "Image"}]},
                          {"name": "Count", "id": "count", "components": [{"type": "Text"}]}]},
            {"name": "Bar2", "id": "bar2", "components": [{"type": "HealthBarRefs",
                "sliderImage": "#fill2/Image", "healthCountText": "#count2/Text"}],
             "children": [{"name": "Fill2", "id": "fill2", "components": [{"type": "Image"}]},
                          {"name": "Count2", "id": "count2", "components": [{"type": "Text"}]}]}
         ]}]})";
}

struct Unit
{
    HeadlessWorld w;
    explicit Unit(const std::string& scene) { load(scene); }
    // Over a data folder of its own and the game's layers.
    Unit(const std::string& scene, const std::string& game_data_tag) : w(game_data_tag)
    {
        load(scene);
    }
    void load(const std::string& scene)
    {
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        w.step(); // starts, then the module shows the full bar at the end of the frame
    }
    platform::Object* obj(const char* name) const { return w.world.find(name); }
    DMPartDamageHandler& part(const char* name) const
    {
        return *obj(name)->get_component<DMPartDamageHandler>();
    }
    HealthHandler& health(const char* name) const
    {
        return *obj(name)->get_component<HealthHandler>();
    }
    DestructionModuleHandler& module() const
    {
        return *obj("Car")->get_component<DestructionModuleHandler>();
    }
    EnemyModuleHandler& record() const { return *obj("Car")->get_component<EnemyModuleHandler>(); }
    std::string bar_text(const char* count = "Count") const
    {
        return obj(count)->get_component<platform::Text>()->text;
    }
    float bar_fill(const char* fill = "Fill") const
    {
        return obj(fill)->get_component<platform::Image>()->fill_amount();
    }
    // Stands in for the wave spawner, never started: its wave holds this unit and one other, so
    // the unit's report of its end takes it out and nothing else happens.
    void join_crowd()
    {
        platform::Object& o = w.world.create_dormant("Crowd", nullptr);
        auto& crowd = *static_cast<EnemyCrowdHandler*>(
            w.world.add_component_dormant(o, platform::type_of<EnemyCrowdHandler>()));
        auto* other = w.world.add_component_dormant(o, platform::type_of<EnemyModuleHandler>());
        crowd.enemyModuleHandlers = {&record(), static_cast<EnemyModuleHandler*>(other)};
        EnemyCrowdHandler::instance = &crowd;
    }
    bool in_crowd() const
    {
        const auto& wave = EnemyCrowdHandler::instance->enemyModuleHandlers;
        return std::find(wave.begin(), wave.end(), &record()) != wave.end();
    }
    bool in_list(DMPartDamageHandler& p) const
    {
        for (auto& r : module().dMPartDamageHandlers)
            if (r.get() == &p)
                return true;
        return false;
    }
};
} // namespace fixture
