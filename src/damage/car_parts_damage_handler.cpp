/*
 * Breaks car pieces off when the health they hold themselves runs out. DamagePart subtracts each
 * hit and, at zero or below, calls DestroyPart, which can also be called directly on a piece with
 * health left. DestroyPart marks the piece, then branches by kind: tyres go through destroy_tire,
 * passengers become ragdolls, and the rest are launched with the fixed values of flight_of. The
 * owning car is consulted only for tyres, to stop the tyre effect and start the rim's sparks.
 */
#include "damage/car_parts_damage_handler.h"

#include "damage/piece_flight.h"
#include "damage/ragdoll_handler.h"
#include "enemies/car_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "platform/anim/animation.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace game
{
using platform::vec3;
using Kind = CarPartsDamageHandler::CarBodyParts;

namespace
{
// The position of a car tyre's wheel among its siblings: it indexes the car's tyre lists.
int wheel_index(const platform::Object& tyre)
{
    // The tyre hangs under its wheel, so the parent's position counts and not the tyre's own. A
    // tyre under the car's third child gives 2; a tyre with no parent gives 0.
    return tyre.parent() ? tyre.parent()->sibling_index() : 0;
}

bool indexes(int i, size_t size)
{
    // The sign test comes before the cast, which would turn a negative index into a huge one. With
    // four wheels, 0 to 3 pass.
    return i >= 0 && static_cast<size_t>(i) < size;
}

void check_piece(const CarPartsDamageHandler& piece, platform::RuleFaults& faults)
{
    const platform::Object& o = piece.object();
    if (o.get_component<platform::Rigidbody>())
        faults.add("partRb", "the piece carries a rigid body before it breaks off; its launch "
                             "adds its own");
    // The remaining checks concern only tyres, the one kind that looks itself up in the car's
    // lists.
    if (piece.partType != Kind::Tire)
        return;
    if (!o.get_component<platform::Animation>())
        faults.add("partType", "a tyre piece needs its own animation player (else breaking off "
                               "stops the car's)");
    const CarModuleHandler* car = piece.carModuleHandler
                                      ? piece.carModuleHandler.get()
                                      : o.get_component_in_parent<CarModuleHandler>();
    int i = wheel_index(o);
    if (car && (!indexes(i, car->tireParticleSystems.size()) ||
                !indexes(i, car->tireSpakleParticles.size())))
        faults.add("partType",
                   "the tyre's wheel index " + std::to_string(i) +
                       " is outside the car's tireParticleSystems or tireSpakleParticles");
}

// Launch velocity, launch spin, step impulse and step spin of each kind, fixed by the design.
PieceFlight flight_of(Kind kind)
{
    switch (kind)
    {
    case Kind::UpperBody:
        return {{0, 3, 2}, {-5, 10, 20}, {0, 0, 0.2f}, {-5, 0, 0}};
    case Kind::Tire:
        return {{0, 3, 2}, {50, 10, 20}, {0, 0, 0.3f}, {5, 5, 0}};
    case Kind::ExPipe:
    case Kind::HeadLight:
        return {{0, 2, 3}, {0, 10, 20}, {0, 0, 0.2f}, {0, 0, 0}};
    case Kind::BullBar:
        return {{5, 5, -10}, {5, 10, 10}, {1, 0, 2}, {0, 0, 0}};
    case Kind::CarBack:
    case Kind::LDoor:
        return {{5, 2, 3}, {0, 10, 20}, {0, 0, 0.2f}, {0, 0, 0}};
    // Mirrors the left door: only the sideways velocity changes sign, from 5 to -5, so the two
    // doors fly apart.
    case Kind::RDoor:
        return {{-5, 2, 3}, {0, 10, 20}, {0, 0, 0.2f}, {0, 0, 0}};
    // Passengers are never launched from this table; the empty flight below only completes the
    // function.
    case Kind::Character:
        break;
    }
    return {};
}
} // namespace

GW_COMPONENT(CarPartsDamageHandler)
{
    GW_FIELD(partType);
    GW_FIELD(carModuleHandler);
    GW_FIELD(health);
    GW_FIELD(canDestroyWholeModule);
    GW_FIELD(destroyed);
    GW_FIELD(meshRenderer);
    GW_FIELD(meshCollider);
    GW_FIELD(blastParticle);
    GW_FIELD(damageAnimationName);
    GW_FIELD(partDamageAnimation);
    GW_FIELD(partRb);
    GW_OP(DamagePart);
    GW_OP(DestroyPart);
    GW_OP(AddStartVelocityAndRotation);
    GW_OP(AddBackVelocity);
    reg.rule(&check_piece);
}

void CarPartsDamageHandler::start()
{
    // A car named in data is kept; otherwise the nearest one from the parent upwards is taken.
    if (!carModuleHandler && object().parent())
        carModuleHandler = object().parent()->get_component_in_parent<CarModuleHandler>();
    meshRenderer = get_component<platform::MeshRenderer>();
    meshCollider = get_component<platform::MeshCollider>();
}

void CarPartsDamageHandler::DamagePart(int damage)
{
    // A broken piece stays in the world for a while, and this keeps later hits from breaking it
    // again.
    if (destroyed)
        return;
    health -= damage;
    if (partDamageAnimation)
        partDamageAnimation->play(damageAnimationName);
    // Health may drop below zero, hence the comparison with <=. From 30, a hit of 20 leaves 10 and
    // the piece holds; a second one leaves -10 and breaks it.
    if (health <= 0)
        DestroyPart();
}

void CarPartsDamageHandler::DestroyPart()
{
    // The hit animation goes first, so it cannot keep posing a piece that is about to be moved by
    // physics.
    if (partDamageAnimation)
        world().destroy(*partDamageAnimation);
    destroyed = true;
    if (meshCollider)
        meshCollider->convex = true; // so that it can move freely
    if (partType == Kind::Tire)
        destroy_tire();
    else if (partType == Kind::Character)
    {
        platform::log_info("Ragdoll Activated");
        // The passenger gets no launch here, since MakeRagdoll takes over the movement.
        if (RagdollHandler* ragdoll = get_component<RagdollHandler>())
            ragdoll->MakeRagdoll();
        else
            platform::report_fault(*this, "partType", "a Character piece has no RagdollHandler");
        // The box took the hits while the passenger sat; the falling limbs take them now, and an
        // invisible box left where the passenger was would stop shots for the piece's last 2 s.
        for (platform::Component* c : object().components())
            if (platform::is_kind_of<platform::Collider>(*c))
                c->set_enabled(false);
    }
    else
    {
        const PieceFlight f = flight_of(partType);
        AddStartVelocityAndRotation(f.velocity, f.spin);
        AddBackVelocity(f.step_impulse, f.step_spin);
        // Of the launched kinds, only the upper body brings on slow motion.
        if (partType == Kind::UpperBody)
            play_slow_motion();
    }
    world().destroy(object(), kBrokenPartLifetime);
}

void CarPartsDamageHandler::destroy_tire()
{
    // The tyre's own player turns the wheel (the loader makes sure it has one).
    if (auto* turner = get_component<platform::Animation>(); turner && !turner->destroy_pending())
        world().destroy(*turner);
    // Read while the tyre still hangs under its wheel, before any launch lets it go.
    const int i = wheel_index(object());
    if (CarModuleHandler* car = carModuleHandler.get();
        car && indexes(i, car->tireParticleSystems.size()))
    {
        if (TirePaticlePositionHandler* effect =
                car->tireParticleSystems[static_cast<size_t>(i)].get())
            effect->StopTireParticle();
        // Sparks need a tyre that was shot away on a car that still drives: neither a tyre thrown
        // off with health left nor one lost after the module's destruction lights them.
        if (health <= 0 && !car->moduleIsDestroyed && indexes(i, car->tireSpakleParticles.size()))
            if (platform::Object* sparks = car->tireSpakleParticles[static_cast<size_t>(i)].get())
                sparks->set_active(true); // the rim now throws sparks
    }
    // A tyre shot down to zero disappears at once. One with health left, say 40, was broken off by
    // a direct DestroyPart call and flies away with the launch below.
    if (health <= 0)
    {
        world().destroy(object());
        return;
    }
    const PieceFlight f = flight_of(Kind::Tire);
    AddStartVelocityAndRotation(f.velocity, f.spin);
    AddBackVelocity(f.step_impulse, f.step_spin);
}

void CarPartsDamageHandler::AddStartVelocityAndRotation(vec3 velocity, vec3 torque)
{
    // Run this before AddBackVelocity: let_go readies the body behind partRb, and the step pushes
    // use that same reference.
    platform::Rigidbody& body = let_go(object(), partRb);
    body.add_force(velocity, platform::ForceMode::VelocityChange);
    body.add_torque(torque, platform::ForceMode::VelocityChange);
    // Only launched pieces reach this line, so passengers and tyres that were shot away show no
    // blast from here.
    if (blastParticle)
        blastParticle->set_active(true);
}

platform::RoutineHandle CarPartsDamageHandler::AddBackVelocity(vec3 velocity, vec3 torque)
{
    // Returns the routine's handle, so a caller can keep hold of the pushes; DestroyPart and
    // destroy_tire ignore it and leave the pushes running.
    return start_routine(push_every_step(partRb, velocity, torque, platform::ForceMode::Impulse));
}
} // namespace game
