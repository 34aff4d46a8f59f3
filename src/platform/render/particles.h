// Particle simulation: pooled arrays of live particles per system, emission (rate over time,
// bursts, shapes), motion under gravity in world or local space, colour and size over lifetime.
// It hands the renderer one billboard {position, size, colour} per live particle, in world space.
#pragma once

#include "platform/anim/curve.h"
#include "platform/anim/gradient.h"
#include "platform/core/color.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/spares.h"

#include <array>
#include <glm/mat4x4.hpp>
#include <span>
#include <vector>

namespace platform
{
// A start value: constant when min == max, else uniform between the two on each emission.
struct FloatRange
{
    float min = 0, max = 0;
    bool operator==(const FloatRange&) const = default;
};

// A start colour: constant, or a random blend between two.
struct ColorRange
{
    Color min, max;
    bool operator==(const ColorRange&) const = default;
};

struct ParticleBurst
{
    using gw_record_tag = void;
    float time = 0; // seconds into each cycle of the system
    int count = 1;
    int cycles = 1;         // the burst repeats this many times...
    float interval = 0.01f; // ...this many seconds apart
    bool operator==(const ParticleBurst&) const = default;
};

// Point: from the emitter, along its forward (+z). Sphere: from inside a sphere of `radius`,
// outwards. Cone: from a disc of `radius` across +z, spreading up to `angle` degrees from +z.
GW_ENUM_NS(ParticleShape, Point, Sphere, Cone)
// Local: particles move with the emitter. World: they stay where they were emitted.
GW_ENUM_NS(SimulationSpace, Local, World)

struct ParticleSettings
{
    float duration = 5; // seconds of one emission cycle
    bool looping = true;
    FloatRange startLifetime{5, 5};
    FloatRange startSpeed{5, 5};
    FloatRange startSize{1, 1};
    ColorRange startColor;
    float gravityModifier = 0; // times the world's gravity
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    float rateOverTime = 10; // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;           // degrees, cone only
    Gradient colorOverLifetime; // multiplies the start colour over normalised age; no keys: white
    AnimationCurve sizeOverLifetime; // multiplies the start size over normalised age; no keys: 1
};

template <> struct HashAsBytes<FloatRange> : std::true_type
{
};
template <> struct HashAsBytes<ColorRange> : std::true_type
{
};

// A start value in data: a number, or [min, max].
template <> struct FieldCodec<FloatRange>
{
    static std::string name() { return "range"; }
    static bool load(const Json& j, FloatRange& v, LoadContext& c);
    static void dump(const FloatRange& v, Json& out);
};

// A start colour in data: one colour, or [colour, colour] for a random blend of the two.
template <> struct FieldCodec<ColorRange>
{
    static std::string name() { return "colour range"; }
    static bool load(const Json& j, ColorRange& v, LoadContext& c);
    static void dump(const ColorRange& v, Json& out);
};

struct ParticleBillboard
{
    vec3 position; // world space
    float size;    // world units across
    Color color;
};

inline constexpr vec3 kParticleGravity{0, -9.81f, 0};

class ParticleSimulation
{
public:
    ParticleSimulation() = default;
    explicit ParticleSimulation(const ParticleSettings& settings) { configure(settings); }

    // The settings and the particle pools, which a destroyed system hands on to the next one.
    struct Storage
    {
        ParticleSettings settings;
        // Live particles are the first count_ entries of each pool; position and velocity are
        // in world space or in the emitter's space as the settings say.
        std::vector<vec3> position;
        std::vector<vec3> velocity;
        std::vector<float> age;
        std::vector<float> inv_lifetime;
        std::vector<float> size;
        std::vector<Color> color;
        std::vector<ParticleBillboard> billboards;
    };
    struct StorageCapacity
    {
        size_t operator()(const Storage& s) const { return s.position.capacity(); }
    };
    using StorageSpares = Spares<Storage, StorageCapacity>;

    // Takes new settings; live particles beyond the new maximum are dropped. Allocates unless
    // spares hold pools big enough: call it on set-up, not per frame.
    void configure(const ParticleSettings& settings, StorageSpares* spares = nullptr);
    const ParticleSettings& settings() const { return store_.settings; }
    // Hands the pools on; the simulation is left without particles or room for any.
    void give_storage(StorageSpares& spares);
    void seed(uint64_t s) { random_.set_seed(s); }

    // Starts a new emission cycle unless one is running; live particles are kept.
    void play();
    // No new particles; live ones finish their lives.
    void stop();
    void clear(); // removes every live particle at once

    bool is_playing() const { return emitting_; }
    bool is_alive() const { return emitting_ || count_ > 0; }
    int particle_count() const { return static_cast<int>(count_); }
    float time() const { return time_; } // seconds into the current cycle

    // Advances by dt seconds. emitter_to_world places the emitter (and local-space particles).
    // Returns true on the step in which the system stopped and its last particle died, the moment
    // a stop action applies.
    bool simulate(float dt, const glm::mat4& emitter_to_world, vec3 gravity = kParticleGravity);

    std::span<const ParticleBillboard> billboards() const
    {
        return {store_.billboards.data(), count_};
    }

private:
    static constexpr int kTableSize = 64; // samples of the over-lifetime curves, 0..1 of age

    void emit(int n, const glm::mat4& emitter_to_world);
    void emit_cycle_span(float from, float to, bool closed, const glm::mat4& emitter_to_world);
    void kill(size_t i);

    Storage store_;
    Random random_;
    std::array<Color, kTableSize + 1> color_table_{};
    std::array<float, kTableSize + 1> size_table_{};
    size_t count_ = 0;

    float time_ = 0;
    float emit_carry_ = 0; // fraction of a particle owed by the rate from earlier steps
    bool emitting_ = false;
    bool was_alive_ = false;
};
} // namespace platform
