// Any text as a scene, and any text as a template it may place: the loader builds the scene or
// refuses it with messages, never crashes, and a refused scene leaves nothing behind. A built
// scene dumps and unloads cleanly.
//
// Input: the scene text, then optionally a NUL byte and the text of the template "t"
// (assets/prefabs/t.json). The template "base" always exists, so that placements, derived
// templates and references to templates are reached from the first inputs on.
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/scene_loader.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz
{
// Field kinds of every sort the game's components declare, with their rules.
struct Level
{
    using gw_record_tag = void;
    int level = 0;
    std::vector<float> values;
    platform::Ref<platform::Object> target;
};

struct Tuning
{
    using gw_record_tag = void;
    float rate = 0.5f;
    Level nested;
    std::vector<std::vector<Level>> grid;
};

class Sample final : public platform::Component
{
public:
    GW_ENUM(Kind, Pistol, IceBeam, FlameThrower = 5);
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string label;
    Kind kind = Kind::Pistol;
    platform::vec3 offset{0};
    platform::quat turn{1, 0, 0, 0};
    platform::Color tint{1, 1, 1, 1};
    std::vector<bool> switches;
    std::vector<int> indices;
    int pick = 0;
    std::vector<Level> levels;
    Tuning tuning;
    platform::Ref<platform::Object> other;
    platform::Ref<Sample> sibling;
    std::vector<platform::Ref<platform::Object>> objects;
};

void speed_per_level(const Sample& s, platform::RuleFaults& faults)
{
    for (size_t i = 0; i < s.levels.size(); ++i)
        if (s.levels[i].values.size() < s.indices.size())
            faults.add("levels[" + std::to_string(i) + "].values", "shorter than indices");
}
GW_RECORD(Level)
{
    GW_FIELD(level).index_of("values");
    GW_FIELD(values).min(-100).max(100);
    GW_FIELD(target);
}
GW_RECORD(Tuning)
{
    GW_FIELD(rate).min(0).max(1);
    GW_FIELD(nested);
    GW_FIELD(grid);
}
GW_COMPONENT(Sample)
{
    GW_FIELD(count).min(0).max(1000);
    GW_FIELD(speed).min(0);
    GW_FIELD(flag);
    GW_FIELD(label);
    GW_FIELD(kind);
    GW_FIELD(offset);
    GW_FIELD(turn);
    GW_FIELD(tint);
    GW_FIELD(switches);
    GW_FIELD(indices).min(0);
    GW_FIELD(pick).index_of("indices");
    GW_FIELD(levels).min_count(1);
    GW_FIELD(tuning);
    GW_FIELD(other);
    GW_FIELD(sibling);
    GW_FIELD(objects);
    reg.rule(&speed_per_level);
}

void register_types()
{
    GW_REGISTER(Level);
    GW_REGISTER(Tuning);
    GW_REGISTER(Sample);
}
} // namespace fuzz

namespace
{
const std::string& assets_dir()
{
    static const std::string dir = [] {
        std::string d = std::filesystem::temp_directory_path().string() + "/gw_scene_fuzz_" +
                        std::to_string(getpid());
        std::filesystem::create_directories(d + "/prefabs");
        std::ofstream(d + "/prefabs/base.json")
            << R"({"name": "Base", "children": [{"name": "Body", "components": [
                   {"type": "Sample", "levels": [{"values": [1]}]}]}]})";
        return d;
    }();
    // Registered after `dir` is made, so it runs before `dir` is destroyed.
    [[maybe_unused]] static const bool cleanup =
        std::atexit([] { std::filesystem::remove_all(assets_dir()); }) == 0;
    return dir;
}
} // namespace

// Component pools keep their chunks for the whole process by design; only those are not leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:platform::ComponentPool\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::register_types();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string scene = input.substr(0, nul);
    const std::string t_path = assets_dir() + "/prefabs/t.json";
    if (nul != std::string::npos)
        std::ofstream(t_path, std::ios::binary | std::ios::trunc) << input.substr(nul + 1);
    else
        std::filesystem::remove(t_path);

    platform::Services services;

    platform::World world{services};
    platform::AssetLibrary library(assets_dir());
    std::vector<std::string> errors;
    const size_t before = world.object_count();
    const bool ok = library.build_scene_text(world, scene, "fuzz.json", errors);
    if (ok != errors.empty())
        std::abort(); // a refusal says why; a build has nothing to say
    if (!ok && (!world.roots().empty() || world.object_count() < before))
        std::abort(); // nothing half-built stays
    if (ok)
        (void)platform::dump_scene(world);
    return 0;
}
