/*
 * Simulates one particle system on parallel arrays whose first count_ entries are alive, and reads
 * and writes its range values as JSON. configure must size the arrays before anything can be
 * emitted, since emission stops at their size. Each simulate call ages and moves the live
 * particles, then emits new ones along the cycle, then rebuilds the billboards from the result.
 * New particles are therefore shown at their birth position with age 0 in the step that creates
 * them.
 */
#include "platform/render/particles.h"

#include "platform/core/load_context.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform
{
GW_RECORD(ParticleBurst)
{
    GW_FIELD(time).min(0);
    GW_FIELD(count).min(0);
    GW_FIELD(cycles).min(1);
    GW_FIELD(interval).min(0);
}

// A single number fills both ends, so 5 becomes min = max = 5. On failure v may already hold part
// of the new value.
bool FieldCodec<FloatRange>::load(const Json& j, FloatRange& v, LoadContext& c)
{
    if (j.is_number() && json_to_float(j, v.min))
    {
        v.max = v.min;
        return true;
    }
    if (j.is_array() && j.size() == 2 && json_to_float(j[0], v.min) && json_to_float(j[1], v.max))
    {
        if (v.min <= v.max)
            return true;
        c.error("the range's first number is above its second");
        return false;
    }
    c.error("expected a number or [min, max] within the range of a 32-bit float");
    return false;
}

void FieldCodec<FloatRange>::dump(const FloatRange& v, Json& out)
{
    if (v.min == v.max)
        out = v.min;
    else
        out = Json::array({v.min, v.max});
}

bool FieldCodec<ColorRange>::load(const Json& j, ColorRange& v, LoadContext& c)
{
    // Two colours (each a list or a text) make a range; anything else is one colour.
    if (j.is_array() && j.size() == 2 && !j[0].is_number())
        return FieldCodec<Color>::load(j[0], v.min, c) && FieldCodec<Color>::load(j[1], v.max, c);
    if (!FieldCodec<Color>::load(j, v.min, c))
        return false;
    v.max = v.min;
    return true;
}

void FieldCodec<ColorRange>::dump(const ColorRange& v, Json& out)
{
    if (v.min == v.max)
        FieldCodec<Color>::dump(v.min, out);
    else
    {
        // Creates both elements first, so that the colour codec has a place to write each end.
        out = Json::array({Json(), Json()});
        FieldCodec<Color>::dump(v.min, out[0]);
        FieldCodec<Color>::dump(v.max, out[1]);
    }
}

void ParticleSimulation::configure(const ParticleSettings& settings, StorageSpares* spares)
{
    size_t capacity = static_cast<size_t>(std::max(0, settings.maxParticles));
    // Pools are taken over only while no particle is alive, because live ones sit in the arrays
    // that would be replaced.
    if (spares && count_ == 0)
        spares->take(store_, capacity);
    // Must follow take(), which is handed the whole store, settings included.
    store_.settings = settings;
    // Clamped before the arrays shrink, so that no live index points past their end: with 300
    // alive and a new maximum of 100, the first 100 stay.
    count_ = std::min(count_, capacity);
    store_.position.resize(capacity);
    store_.velocity.resize(capacity);
    store_.age.resize(capacity);
    store_.inv_lifetime.resize(capacity);
    store_.size.resize(capacity);
    store_.color.resize(capacity);
    store_.billboards.resize(capacity);

    // Sampled once here so that the per-particle work is two table look-ups.
    bool size_on = !store_.settings.sizeOverLifetime.empty();
    // The loop runs to kTableSize inclusive, giving 65 samples at 0, 1/64, ... 1, so that simulate
    // can read entry k + 1 for its last interval too.
    for (int i = 0; i <= kTableSize; ++i)
    {
        float t = static_cast<float>(i) / kTableSize;
        color_table_[i] = store_.settings.colorOverLifetime.evaluate(t);
        size_table_[i] = size_on ? store_.settings.sizeOverLifetime.evaluate(t) : 1.0f;
    }
}

void ParticleSimulation::give_storage(StorageSpares& spares)
{
    count_ = 0;
    spares.give(store_);
}

void ParticleSimulation::play()
{
    // Calling play on a running system changes nothing; otherwise the cycle time and the owed
    // fraction would restart at each call.
    if (emitting_)
        return;
    emitting_ = true;
    time_ = 0;
    emit_carry_ = 0;
}

void ParticleSimulation::stop()
{
    emitting_ = false;
}

void ParticleSimulation::clear()
{
    count_ = 0;
}

// Fills the gap with the last live particle, which keeps the live range dense at constant cost but
// changes the order. Slot i then holds a particle the caller has not yet seen. Billboards are not
// moved, as simulate rewrites them afterwards.
void ParticleSimulation::kill(size_t i)
{
    size_t last = --count_;
    store_.position[i] = store_.position[last];
    store_.velocity[i] = store_.velocity[last];
    store_.age[i] = store_.age[last];
    store_.inv_lifetime[i] = store_.inv_lifetime[last];
    store_.size[i] = store_.size[last];
    store_.color[i] = store_.color[last];
}

void ParticleSimulation::emit(int n, const glm::mat4& emitter_to_world)
{
    const ParticleSettings& s = store_.settings;
    bool world = s.simulationSpace == SimulationSpace::World;
    glm::mat3 turn(emitter_to_world);
    for (int k = 0; k < n && count_ < store_.position.size(); ++k)
    {
        float lifetime = random_.range(s.startLifetime.min, s.startLifetime.max);
        // Written as a negated test so that NaN is refused along with zero and negative values,
        // which protects the division 1 / lifetime below. A refused particle still uses up one of
        // the n.
        if (!(lifetime > 0))
            continue;
        vec3 p(0), d(0, 0, 1);
        switch (s.shape)
        {
        case ParticleShape::Point:
            break;
        case ParticleShape::Sphere:
            d = random_.on_unit_sphere();
            // The cube root spreads starts evenly over the volume: a random 0.125 gives half the
            // radius, which encloses one eighth of the sphere.
            p = d * (s.radius * std::cbrt(random_.value()));
            break;
        case ParticleShape::Cone: {
            // The square root does the same for a disc: 0.25 gives half the radius, which encloses
            // a quarter of the area.
            float r = std::sqrt(random_.value());
            float a = random_.range(0.0f, 6.28318530718f);
            vec2 u(r * std::cos(a), r * std::sin(a));
            // The tangent grows without bound towards 90 degrees, hence the clamp. The same u sets
            // start and direction, so particles at the centre go straight ahead and those at the
            // rim lean by the full angle.
            float spread = std::tan(glm::radians(std::clamp(s.angle, 0.0f, 89.0f)));
            p = vec3(u * s.radius, 0);
            d = glm::normalize(vec3(u * spread, 1));
            break;
        }
        }
        vec3 v = d * random_.range(s.startSpeed.min, s.startSpeed.max);
        if (world)
        {
            p = vec3(emitter_to_world * vec4(p, 1));
            // With an emitter scaled by 2 and a speed of 5, wv has length 10 and is multiplied by
            // 5 / 10, which restores 5. A zero length skips the division.
            vec3 wv = turn * v;
            float len = glm::length(wv);
            v = len > 0 ? wv * (glm::length(v) / len) : wv; // emitter scale shapes, not speeds
        }
        size_t i = count_++;
        store_.position[i] = p;
        store_.velocity[i] = v;
        store_.age[i] = 0;
        store_.inv_lifetime[i] = 1 / lifetime;
        store_.size[i] = random_.range(s.startSize.min, s.startSize.max);
        // One random number blends all channels together, so the result lies on the line between
        // the two colours.
        store_.color[i] = lerp(s.startColor.min, s.startColor.max, random_.value());
    }
}

void ParticleSimulation::emit_cycle_span(float from, float to, bool closed,
                                         const glm::mat4& emitter_to_world)
{
    for (const ParticleBurst& b : store_.settings.bursts)
        for (int c = 0; c < std::max(1, b.cycles); ++c)
        {
            float t = b.time + static_cast<float>(c) * b.interval;
            // A span includes its start but not its end, so a burst on the border of two steps
            // fires once. The closed span at the cycle's end also takes a burst at exactly that
            // time.
            if (t >= from && (t < to || (closed && t <= to)))
                emit(b.count, emitter_to_world);
        }
    // At 10 per second and steps of 0.016 s each step adds 0.16; the seventh reaches about 1.12,
    // emits one particle and carries 0.12 on.
    emit_carry_ += store_.settings.rateOverTime * (to - from);
    int n = static_cast<int>(emit_carry_);
    emit_carry_ -= static_cast<float>(n);
    emit(n, emitter_to_world);
}

bool ParticleSimulation::simulate(float dt, const glm::mat4& emitter_to_world, vec3 gravity)
{
    // A negative or NaN step counts as zero, which still refreshes the billboards.
    dt = dt > 0 ? dt : 0;
    vec3 dv = gravity * (store_.settings.gravityModifier * dt);
    for (size_t i = 0; i < count_;)
    {
        float age = store_.age[i] + dt;
        if (age * store_.inv_lifetime[i] >= 1)
        {
            // i stays put, because kill has just moved another particle into this slot.
            kill(i);
            continue;
        }
        store_.age[i] = age;
        store_.velocity[i] += dv;
        store_.position[i] += store_.velocity[i] * dt;
        ++i;
    }

    // Emission walks the cycle in pieces that end at the cycle's end, so that bursts and the rate
    // stay right across a loop wrap even for a long step.
    float duration = std::max(store_.settings.duration, 1e-3f);
    float remaining = dt;
    // At time 4.9 of a 5 s loop, a step of 0.3 emits for 4.9 to 5 and then for 0 to 0.2. The guard
    // caps one step at 64 such pieces and drops whatever time is left.
    for (int guard = 0; emitting_ && remaining > 0 && guard < 64; ++guard)
    {
        bool cycle_ends = remaining >= duration - time_;
        float end = cycle_ends ? duration : time_ + remaining;
        emit_cycle_span(time_, end, cycle_ends, emitter_to_world);
        remaining -= end - time_;
        time_ = end;
        if (cycle_ends)
        {
            if (store_.settings.looping)
                time_ = 0;
            else
                emitting_ = false;
        }
    }

    bool local = store_.settings.simulationSpace == SimulationSpace::Local;
    for (size_t i = 0; i < count_; ++i)
    {
        // Half of the lifetime gives x = 32, so k = 32 and f = 0. At full age x is 64, and the
        // clamp of k to 63 with f = 1 lands on the last sample.
        float x = std::min(store_.age[i] * store_.inv_lifetime[i], 1.0f) * kTableSize;
        int k = std::min(static_cast<int>(x), kTableSize - 1);
        float f = x - static_cast<float>(k);
        float size = size_table_[k] + (size_table_[k + 1] - size_table_[k]) * f;
        Color over = lerp(color_table_[k], color_table_[k + 1], f);
        const Color& c = store_.color[i];
        ParticleBillboard& b = store_.billboards[i];
        b.position =
            local ? vec3(emitter_to_world * vec4(store_.position[i], 1)) : store_.position[i];
        b.size = store_.size[i] * size;
        b.color = {c.r * over.r, c.g * over.g, c.b * over.b, c.a * over.a};
    }

    bool alive = is_alive();
    // True only when the previous simulate call ended alive and this one does not, so the end is
    // reported once.
    bool finished = was_alive_ && !alive;
    was_alive_ = alive;
    return finished;
}
} // namespace platform
