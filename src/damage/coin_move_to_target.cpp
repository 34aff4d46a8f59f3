/*
 * Takes a coin from its appearance to its payment. on_enable gives the body a random kick and
 * starts home(), which waits out the pop-up, removes the body and the mesh collider, then closes
 * the gap to the target frame by frame until pay() is due. pay() sets paid_, which ends the homing
 * loop and keeps a later enable from starting over.
 */
#include "damage/coin_move_to_target.h"

#include "damage/particle_manager.h"
#include "flow/game_manager.h"
#include "flow/sound_manager.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

#include <glm/geometric.hpp>

namespace game
{
GW_COMPONENT(CoinMoveToTarget)
{
    GW_FIELD(targetTransform);
    GW_FIELD(timer);
    GW_FIELD(rb).required();
    GW_FIELD(delayTimeToMove);
}

namespace
{
// The pop-up: a kick up and out, and a spin, both in world axes.
constexpr float kKick = 4;
constexpr float kSpin = 4;
constexpr float kShortestPopUp = 0.5f, kLongestPopUp = 1;
constexpr float kTumbleDegrees = 1; // about each own axis, every homing frame
} // namespace

void CoinMoveToTarget::on_enable()
{
    if (paid_ || homing_)
        return;
    platform::Random& random = world().random();
    delayTimeToMove = random.range(kShortestPopUp, kLongestPopUp);
    platform::vec3 d = random.on_unit_sphere();
    if (rb)
    {
        // d has length 1, so adding up never kicks the coin downward: d straight up gives an
        // impulse of 8, straight down gives 0.
        rb->add_force(kKick * (d + platform::kUp), platform::ForceMode::Impulse);
        rb->add_torque(kSpin * d, platform::ForceMode::Force);
    }
    else
        platform::report_fault(*this, "rb", "a coin with no body to pop up");
    homing_ = start_routine(home());
}

platform::Routine CoinMoveToTarget::home()
{
    co_await platform::wait_seconds(delayTimeToMove);
    // From here on the coin is moved by hand.
    if (rb)
        world().destroy(*rb);
    if (platform::MeshCollider* shape = get_component<platform::MeshCollider>())
        world().destroy(*shape);
    if (!targetTransform)
    {
        platform::report_fault(*this, "targetTransform", "a coin with nowhere to fly");
        world().destroy(object());
        co_return;
    }
    while (!paid_)
    {
        co_await platform::end_of_frame();
        if (!targetTransform)
        {
            world().destroy(object());
            co_return;
        }
        platform::Transform& t = transform();
        platform::vec3 p = t.position();
        platform::vec3 q = targetTransform->transform().position();
        // The share applies to the gap still left, and timer grows by the frame time: 0.01 covers
        // 1% of it, half a second later 0.51 covers 51%. From 1 on the clamp puts the coin exactly
        // on the target, so even a moving target is reached.
        t.set_position(p + (q - p) * platform::clamp01(timer));
        timer += world().time().delta_time();
        t.rotate(platform::vec3(kTumbleDegrees));
        if (glm::distance(t.position(), q) < kArrivalDistance)
            pay();
    }
}

void CoinMoveToTarget::pay()
{
    paid_ = true;
    if (GameManager::instance)
        GameManager::instance->AddCoin(kCoinValue);
    else
        platform::report_fault(*this, "targetTransform", "a coin arrived with no GameManager");
    if (ParticleManager::instance)
        ParticleManager::instance->InstantiateCoinParticle(transform().position());
    if (SoundManager::instance)
        SoundManager::instance->PlayCoinSound();
    world().destroy(object());
}
} // namespace game
