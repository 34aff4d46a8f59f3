// What every piece that breaks off a vehicle shares: letting it go into physics, the push it gets
// at every physics step while it flies, and the slow motion of a spectacular kill.
#pragma once

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_world.h"

namespace platform
{
class Object;
class Rigidbody;
class MeshCollider;
} // namespace platform

namespace game
{
// Fixed by the game's design: broken pieces live this long, and a spectacular kill slows the game.
inline constexpr float kBrokenPartLifetime = 2; // seconds of game time after breaking off
inline constexpr float kSlowMotionTime = 0.5f;
inline constexpr float kSlowMotionValue = 0.3f;

void play_slow_motion();

// How a kind of piece flies: launch velocity and spin (velocity changes), then the push and spin
// it gets at every physics step.
struct PieceFlight
{
    platform::vec3 velocity, spin, step_impulse, step_spin;
};

// The first steps of breaking off: the mesh collider goes convex (on every call, so that it can
// move freely) and, the first time only, the piece is marked and its blast effect shown. False
// when it had broken off already.
bool break_off_once(platform::MeshCollider* collider, bool& destroyed, platform::Object* blast);

// Detaches `piece` (it keeps its place in the world), gives it a rigid body when `body` holds
// none, and frees all of the body's constraints so that it moves and turns freely.
platform::Rigidbody& let_go(platform::Object& piece, platform::Ref<platform::Rigidbody>& body);

// From the next physics step on, at every step while `body` exists: `push` and `spin` in `mode`.
platform::Routine push_every_step(platform::Ref<platform::Rigidbody> body, platform::vec3 push,
                                  platform::vec3 spin, platform::ForceMode mode);
} // namespace game
