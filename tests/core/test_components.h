// Small components used by the core tests: they record what the engine calls on them.
#pragma once

#include "platform/core/fixed.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/core/world.h"

#include <string>
#include <vector>

namespace coretest
{
void register_test_components();

// Every hook appends "<name>:<hook>" to one shared journal.
inline std::vector<std::string>& journal()
{
    static std::vector<std::string> j;
    return j;
}

class Recorder : public platform::Component
{
public:
    std::string label = "r";
    platform::DefaultedText tune{"a default tune, longer than a short text"};
    int counter = 0;
    int spawn = 0; // objects with a Recorder that the next update makes
    void Bump() { ++counter; }
    void Add(int amount) { counter += amount; }
    // Two operations under one name, told apart by their parameters.
    platform::vec3 pushed{0, 0, 0};
    void Push(int amount) { counter += amount; }
    void Push(int amount, platform::vec3 direction)
    {
        counter += amount;
        pushed = direction;
    }

private:
    void note(const char* hook) { journal().push_back(label + ":" + hook); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void fixed_update() override { note("fixed"); }
    void update() override
    {
        note("update");
        for (; spawn > 0; --spawn)
            object().world().create_object("Spawned").add_component<Recorder>()->label = "new";
    }
    void late_update() override { note("late"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

// Holds references of every kind, for copying and loading tests.
class Linker : public platform::Component
{
public:
    platform::Ref<platform::Object> target;
    platform::Ref<Recorder> recorder;
    std::vector<platform::Ref<platform::Object>> list;
    int index = 0;
    float speed = 1;
};

class Needy : public platform::Component
{
public:
    platform::Ref<platform::Object> must;
};

class Plain : public platform::Component
{
};

// Configuration only loading writes, its state hash kept.
class Tuned : public platform::Component
{
public:
    struct Step
    {
        using gw_record_tag = void;
        int count = 1;
        std::vector<float> times;
    };
    platform::Fixed<std::vector<Step>> steps;
    platform::Fixed<std::vector<float>> weights;
    platform::Fixed<std::string> title;
};
} // namespace coretest
