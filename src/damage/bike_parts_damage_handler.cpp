/*
 * Breaks bike pieces off when their own health runs out. Damage enters through DamagePart, or
 * through CharacterBodyDamage for a rider, and the hit that empties the HealthHandler leads to
 * DestroyPart. That branches by kind: a tyre vanishes or flies, a rider goes to the ragdoll, and
 * other pieces are launched with the fixed values of flight_of. The owning bike is touched only
 * for tyres, whose sibling position selects the tyre effect to stop and the rim to show.
 */
#include "damage/bike_parts_damage_handler.h"

#include "damage/health_handler.h"
#include "damage/piece_flight.h"
#include "damage/ragdoll_handler.h"
#include "enemies/bike_enemy_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace game
{
using platform::vec3;
using Kind = BikePartsDamageHandler::BikeBodyParts;

namespace
{
// The rider's pushes and the head hit, fixed by the game's design.
constexpr int kHeadHitDamage = 500;
constexpr vec3 kHeadPush{10, 0, 0};
constexpr vec3 kTorsoPush{0, 1, 0};
constexpr vec3 kRiderDrift{0, 0, 0.5f};
constexpr vec3 kRiderSpin{5, 10, 5};

bool indexes(int i, size_t size)
{
    // The sign is tested first, because casting -1 to size_t would give a huge number. With two
    // entries, 0 and 1 pass while -1 and 2 fail.
    return i >= 0 && static_cast<size_t>(i) < size;
}

void check_piece(const BikePartsDamageHandler& piece, platform::RuleFaults& faults)
{
    const platform::Object& o = piece.object();
    if (!piece.healthHandler && !o.get_component<HealthHandler>())
        faults.add("healthHandler", "a bike piece needs a HealthHandler on its own object");
    if (piece.partType == Kind::Character && !o.get_component<RagdollHandler>())
        faults.add("partType", "a Character piece needs a RagdollHandler on its own object");
    if (piece.partType != Kind::Tire)
        return;
    // Data may leave the bike unset, so the rule looks for it among the parents. With no bike
    // found there are no lists to compare with, and the index goes unreported.
    const BikeEnemyModuleHandler* bike = piece.bikeModuleHandler
                                             ? piece.bikeModuleHandler.get()
                                             : o.get_component_in_parent<BikeEnemyModuleHandler>();
    int i = o.sibling_index();
    if (bike &&
        (!indexes(i, bike->tireParticleSystems.size()) || !indexes(i, bike->destroyedTire.size())))
        faults.add("childIndex", "the tyre's index " + std::to_string(i) +
                                     " is outside the bike's tireParticleSystems or destroyedTire");
}

// Launch velocity, launch spin, step impulse and step spin of each kind, fixed by the design.
PieceFlight flight_of(Kind kind)
{
    switch (kind)
    {
    case Kind::Body:
        return {{0, 3, 1}, {-5, 10, 20}, {0, 0, 0.2f}, {-5, 0, 0}};
    case Kind::Tire:
        return {{0, 3, 2}, {50, 10, 20}, {0, 0, 0.3f}, {5, 5, 0}};
    case Kind::ExPipe:
        return {{0, 2, 1}, {0, 10, 20}, {0, 0, 0.2f}, {0, 0, 0}};
    // A rider has no launch of its own and gets the empty flight; DestroyPart sends this kind to
    // the ragdoll before flight_of would be asked.
    case Kind::Character:
        break;
    }
    return {};
}
} // namespace

GW_COMPONENT(BikePartsDamageHandler)
{
    GW_FIELD(partType);
    GW_FIELD(destroyed);
    GW_FIELD(meshRenderer);
    GW_FIELD(meshCollider);
    GW_FIELD(bikeModuleHandler);
    GW_FIELD(healthHandler);
    GW_FIELD(blastEffect);
    GW_FIELD(canDestroyWholeModule);
    GW_FIELD(childIndex);
    GW_FIELD(partRb);
    GW_FIELD(lastDamagedBodyPart);
    GW_OP(DamagePart);
    GW_OP(CharacterBodyDamage);
    GW_OP(DestroyPart);
    GW_OP(AddStartVelocityAndRotation);
    GW_OP(AddBackVelocity);
    reg.rule(&check_piece);
}

void BikePartsDamageHandler::start()
{
    meshRenderer = get_component<platform::MeshRenderer>();
    meshCollider = get_component<platform::MeshCollider>();
    // The search starts at the parent, and only when data has not already named a bike.
    if (!bikeModuleHandler && object().parent())
        bikeModuleHandler = object().parent()->get_component_in_parent<BikeEnemyModuleHandler>();
    if (!healthHandler)
        healthHandler = get_component<HealthHandler>();
    // Replaces whatever index data held. It is taken once, so the tyre keeps its place in the
    // bike's lists even if its siblings change later.
    childIndex = object().sibling_index();
    if (!partRb)
        partRb = get_component<platform::Rigidbody>();
}

bool BikePartsDamageHandler::is_dead() const
{
    // Needs healthHandler to be set, by data or by start(), before any damage arrives.
    return healthHandler->is_dead();
}

void BikePartsDamageHandler::DamagePart(int damage)
{
    // Hits on a dead piece are dropped, so DestroyPart is reached from here only by the hit that
    // takes the last health.
    if (is_dead())
        return;
    healthHandler->UpdateHealth(-damage);
    if (is_dead())
        DestroyPart();
}

void BikePartsDamageHandler::CharacterBodyDamage(int bodyPartNumber, int damageAmount)
{
    if (is_dead())
        return;
    // Must be stored before DamagePart, which may destroy the piece within the same call;
    // hand_over_to_ragdoll then reads it to recognise a head hit. For example, body part 0 with a
    // damage of 20 is dealt 500, while part 1 is dealt the 20.
    lastDamagedBodyPart = bodyPartNumber;
    DamagePart(bodyPartNumber == 0 ? kHeadHitDamage : damageAmount);
}

void BikePartsDamageHandler::DestroyPart()
{
    // When break_off_once declines, the call ends here, so no second launch, ragdoll or removal is
    // started.
    if (!break_off_once(meshCollider.get(), destroyed, blastEffect.get()))
        return;
    if (partType == Kind::Tire)
        destroy_tire();
    else if (partType == Kind::Character)
        hand_over_to_ragdoll();
    else
    {
        const PieceFlight f = flight_of(partType);
        AddStartVelocityAndRotation(f.velocity, f.spin);
        AddBackVelocity(f.step_impulse, f.step_spin);
    }
    world().destroy(object(), kBrokenPartLifetime);
}

void BikePartsDamageHandler::destroy_tire()
{
    if (auto* turner = get_component<platform::Animation>(); turner && !turner->destroy_pending())
        world().destroy(*turner);
    // Health is still left when DestroyPart was called directly and not through DamagePart. Such a
    // tyre flies off whole, while one shot down to zero skips the launch and is removed below,
    // leaving the rim in its place.
    if (!is_dead())
    {
        const PieceFlight f = flight_of(Kind::Tire);
        AddStartVelocityAndRotation(f.velocity, f.spin);
        AddBackVelocity(f.step_impulse, f.step_spin);
        return;
    }
    if (BikeEnemyModuleHandler* bike = bikeModuleHandler.get())
    {
        // Each list is checked separately, so a tyre missing from one can still use the other.
        if (indexes(childIndex, bike->tireParticleSystems.size()))
            if (TirePaticlePositionHandler* effect =
                    bike->tireParticleSystems[static_cast<size_t>(childIndex)].get())
                effect->StopTireParticle();
        if (indexes(childIndex, bike->destroyedTire.size()))
            if (platform::Object* rim = bike->destroyedTire[static_cast<size_t>(childIndex)].get())
                rim->set_active(true);
    }
    world().destroy(object());
}

void BikePartsDamageHandler::hand_over_to_ragdoll()
{
    RagdollHandler* ragdoll = get_component<RagdollHandler>();
    if (!ragdoll)
    {
        platform::report_fault(*this, "partType", "a Character piece has no RagdollHandler");
        return;
    }
    ragdoll->MakeRagdoll();
    // Only a head hit gets the extra push and the slow motion. A rider killed through DamagePart
    // alone keeps the initial 100 and gets just the torso pushes below.
    if (lastDamagedBodyPart == 0)
    {
        ragdoll->AddForceToBodyPart(0, kHeadPush);
        play_slow_motion();
    }
    ragdoll->AddForceToBodyPart(1, kTorsoPush);
    ragdoll->AddContinuousForce(1, kRiderDrift, kRiderSpin);
}

void BikePartsDamageHandler::AddStartVelocityAndRotation(vec3 velocity, vec3 torque)
{
    // let_go returns the body to push, so this launch acts at once. Call it before
    // AddBackVelocity, which works on the same partRb.
    platform::Rigidbody& body = let_go(object(), partRb);
    body.add_force(velocity, platform::ForceMode::VelocityChange);
    body.add_torque(torque, platform::ForceMode::VelocityChange);
}

platform::RoutineHandle BikePartsDamageHandler::AddBackVelocity(vec3 velocity, vec3 torque)
{
    return start_routine(push_every_step(partRb, velocity, torque, platform::ForceMode::Impulse));
}
} // namespace game
