/*
 * Takes damage for one part of a unit and breaks the part off in the way its kind calls for. A hit
 * lowers the part's own health, then goes to the DestructionModuleHandler, which forwards it to
 * the module-health part and may tear the unit apart before the call returns. DestroyPart, reached
 * from a deadly hit or from that tearing apart, chooses between flying off, a ragdoll and the tyre
 * endings. Flights and flashes are routines that go on over later frames, using the pushes and the
 * materials stored in the part.
 */
#include "damage/dm_part_damage_handler.h"

#include "damage/destruction_module_handler.h"
#include "damage/health_handler.h"
#include "damage/piece_flight.h"
#include "damage/ragdoll_handler.h"
#include "enemies/bike_enemy_module_handler.h"
#include "enemies/car_module_handler.h"
#include "enemies/tire_paticle_position_handler.h"
#include "platform/anim/animation.h"
#include "platform/core/format.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material_codec.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>

namespace game
{
using platform::vec3;
using Part = DMPartDamageHandler;

GW_RECORD(DMPartDamageHandler::ForceVariables)
{
    GW_FIELD(velocity);
    GW_FIELD(torque);
}

// Pushes of a breaking front right tyre: fixed by the game's design.
namespace
{
// Reaches the body part as its additional velocity, which continuous_velocity adds at each physics
// step: at 50 steps a second, -0.1 builds up by -5 per second.
constexpr vec3 kFrontRightTireVelocity{-0.1f, 0, 0};
constexpr vec3 kFrontRightTireTorque{-80, 20, 0};

bool is_character(Part::ModuleParts kind)
{
    return kind == Part::ModuleParts::CarCharacter || kind == Part::ModuleParts::BikeCharacter;
}

bool indexes(int i, size_t size)
{
    // The sign is tested before the cast, because a negative int would turn into a huge size_t.
    return i >= 0 && static_cast<size_t>(i) < size;
}

// Only reports faults and changes nothing. It looks for the HealthHandler on the same object when
// the field is empty, as start() does, so a part that relies on that fallback is checked too.
void check_part(const Part& p, platform::RuleFaults& faults)
{
    const platform::Object& o = p.object();
    const HealthHandler* health =
        p.healthHandler ? p.healthHandler.get() : o.get_component<HealthHandler>();
    // A head hit takes the remaining health truncated to a whole number: a fraction would survive.
    if (is_character(p.modulePart) && health &&
        health->startHealth != std::trunc(health->startHealth))
        faults.add("healthHandler", "a driver's or rider's health must be a whole number, not " +
                                        platform::format_general(health->startHealth));
    const bool car_tyre = p.modulePart == Part::ModuleParts::CarTire ||
                          p.modulePart == Part::ModuleParts::CarForntRightTire;
    const platform::Object* above = o.parent();
    if (car_tyre && above)
        if (const auto* car = above->get_component_in_parent<CarModuleHandler>())
        {
            // A car tyre is numbered by its parent's place among its siblings, the same index
            // destroy_car_tire uses. With four entries in both lists, 0 to 3 pass and 4 is
            // reported.
            int i = above->sibling_index();
            if (!indexes(i, car->tireParticleSystems.size()) ||
                !indexes(i, car->tireSpakleParticles.size()))
                faults.add("modulePart", "the tyre's wheel index " + std::to_string(i) +
                                             " is outside the car's tireParticleSystems or "
                                             "tireSpakleParticles");
        }
    if (p.modulePart == Part::ModuleParts::BikeTires && above)
        if (const auto* bike = above->get_component_in_parent<BikeEnemyModuleHandler>())
        {
            // A bike tyre is numbered by its own place instead, which start() stores in
            // childIndex.
            int i = o.sibling_index();
            if (!indexes(i, bike->tireParticleSystems.size()) ||
                !indexes(i, bike->destroyedTire.size()))
                faults.add("childIndex", "the tyre's index " + std::to_string(i) +
                                             " is outside the bike's tireParticleSystems or "
                                             "destroyedTire");
        }
}

// The nearest animation player on the object or its ancestors that is not already going.
platform::Animation* nearest_animation(platform::Object& o)
{
    // An Animation already marked for destruction can still be found on its object. DestroyPart
    // marks partDamageAnimation before the tyre code searches, so without the destroy_pending()
    // test the search could stop at that one and leave the wheel's player running.
    for (platform::Object* p = &o; p; p = p->parent())
    {
        std::vector<platform::Animation*> found;
        p->get_components(found);
        for (platform::Animation* a : found)
            if (!a->destroy_pending())
                return a;
    }
    return nullptr;
}

template <class T> T* in_ancestors(platform::Object& o)
{
    // The search begins at the parent, so a T on the object itself is not considered; a root
    // object gives null.
    return o.parent() ? o.parent()->get_component_in_parent<T>() : nullptr;
}

template <class T> T* element(const std::vector<platform::Ref<T>>& list, int i)
{
    // An index outside the list gives null just as an empty entry does, so callers need a single
    // test.
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].get()
                                                          : nullptr;
}
} // namespace

GW_COMPONENT(DMPartDamageHandler)
{
    GW_FIELD(blastVariables);
    GW_FIELD(afterBlastForceVariables);
    GW_FIELD(modulePart);
    GW_FIELD(healthHandler);
    GW_FIELD(canDestroyWholeModule);
    GW_FIELD(destroyed);
    GW_FIELD(destructionModuleHandler);
    GW_FIELD(blastEffect);
    GW_FIELD(partRb);
    GW_FIELD(meshRenderer);
    GW_FIELD(meshCollider);
    GW_FIELD(childIndex);
    GW_FIELD(damageAnimationName);
    GW_FIELD(partDamageAnimation);
    GW_FIELD(speedMultiplier);
    GW_FIELD(additionalVelocity);
    GW_FIELD(additionalTorque);
    GW_FIELD(explosionForce);
    GW_FIELD(lastDamagedBodyPart);
    GW_FIELD(flashDuration);
    GW_FIELD(flashSpeed);
    GW_FIELD(damageAmount);
    GW_FIELD(MaterialNumList);
    GW_FIELD(defaultMaterial);
    GW_FIELD(renderer);
    GW_FIELD(isFlashing);
    GW_FIELD(defaultMaterialList);
    // Both hits answer to the one name; a call by name takes the one its arguments fit.
    reg.op<static_cast<void (Part::*)(int, platform::Ref<Part>, bool)>(&Part::DamagePart)>(
        "DamagePart");
    reg.op<static_cast<void (Part::*)(int, vec3)>(&Part::DamagePart)>("DamagePart");
    GW_OP(CharacterBodyDamage);
    GW_OP(DestroyPart);
    GW_OP(AddAdditionalVelocity);
    GW_OP(AddStartVelocityAndRotation);
    GW_OP(AddCountinuosVelocity);
    GW_OP(Flash);
    reg.rule(&check_part);
}

void DMPartDamageHandler::start()
{
    if (!healthHandler)
        healthHandler = get_component<HealthHandler>();
    if (!destructionModuleHandler)
        destructionModuleHandler = object().get_component_in_parent<DestructionModuleHandler>();
    meshRenderer = get_component<platform::MeshRenderer>();
    meshCollider = get_component<platform::MeshCollider>();
    partRb = get_component<platform::Rigidbody>();
    // Taken while the part still hangs in its unit; destroy_bike_tire later picks the list entries
    // with it.
    childIndex = object().sibling_index();
    if (!renderer)
        renderer = meshRenderer;
    if (!renderer)
    {
        platform::report_fault(*this, "renderer", "the part has no renderer to flash");
        return;
    }
    // Saved before the first flash. flash() restores from these copies and not from what it finds
    // on the renderer, so overlapping flashes can't keep the flash material as the default.
    defaultMaterialList = renderer->materials();
    defaultMaterial = renderer->material();
}

bool DMPartDamageHandler::is_dead() const
{
    // Needs healthHandler, which start() fills in when it was left empty.
    return healthHandler->is_dead();
}

// [SECTION] Damage entry points
void DMPartDamageHandler::DamagePart(int damage,
                                     platform::Ref<DMPartDamageHandler> dMPartDamageHandler,
                                     bool isIceAttack)
{
    // The source argument stops the damage from going round. A hit of 10 on a door lowers the
    // door's health, then UpdateModuleHealth passes 10 to the module-health part with the door as
    // source. That part reports back with itself as source, and the module then only redraws the
    // bar.
    if (is_dead() || dMPartDamageHandler == this)
        return;
    // A part torn off alive outlives its unit by up to 2 s; with the unit gone it is debris and
    // takes no more hits.
    if (!destructionModuleHandler)
        return;
    healthHandler->UpdateHealth(-damage);
    DestructionModuleHandler& module = *destructionModuleHandler;
    // May kill the module-health part and tear the whole unit apart right here.
    module.UpdateModuleHealth(damage, this);
    if (isIceAttack)
        module.SetIceAttack(static_cast<float>(damage));
    if (partDamageAnimation)
        partDamageAnimation->play(damageAnimationName);
    // Health is read again after the forwarding. If the unit was torn apart meanwhile, this part
    // may have been through DestroyPart already, and the repeat ends at the break_off_once test.
    if (is_dead())
    {
        DestroyPart();
        module.RemovePart(this);
    }
    // Only direct hits flash: damage forwarded from another part carries that part as source.
    if (module.playerSide == DestructionModuleHandler::PlayerSide::Enemy && !dMPartDamageHandler)
        Flash();
}

void DMPartDamageHandler::DamagePart(int damage, vec3 additionForce)
{
    // The push is set only for the length of this call, so a hit the part survives leaves nothing
    // behind for a later break-off. start_velocity makes its own copy before it waits.
    explosionForce = additionForce;
    DamagePart(damage, nullptr, false);
    explosionForce = vec3(0);
}

void DMPartDamageHandler::CharacterBodyDamage(int bodyPartNumber, int damage, bool iceAttack)
{
    if (is_dead())
        return;
    // Stored before the damage is dealt, because hand_over_to_ragdoll reads it within that call to
    // decide on slow motion.
    lastDamagedBodyPart = bodyPartNumber;
    if (bodyPartNumber == 0) // a head hit takes all that is left
        damage = static_cast<int>(healthHandler->currentHealth);
    // With 40 health left, a head hit for 10 has become 40 here. A null source marks it as a
    // direct hit.
    DamagePart(damage, nullptr, iceAttack);
}

void DMPartDamageHandler::AddAdditionalVelocity(vec3 addAdditionalVelocity,
                                                vec3 addAdditionalTorque)
{
    // Replaces the earlier values and does not add to them. They take effect only through
    // continuous_velocity, so a part that isn't flying is not moved.
    additionalVelocity = addAdditionalVelocity;
    additionalTorque = addAdditionalTorque;
}

// [SECTION] Breaking off
void DMPartDamageHandler::DestroyPart()
{
    // Breaking off must happen once. When a body part dies, RemoveAllParts finds it still in the
    // module's list and calls DestroyPart on it again from inside this very call; without this
    // guard it would be launched twice.
    if (!break_off_once(meshCollider.get(), destroyed, blastEffect.get()))
        return;
    if (partDamageAnimation)
        world().destroy(*partDamageAnimation);
    switch (modulePart)
    {
    case ModuleParts::Common:
        fly_off();
        break;
    case ModuleParts::CarCharacter:
    case ModuleParts::BikeCharacter:
        hand_over_to_ragdoll();
        break;
    case ModuleParts::CarUpperBody:
        // The launch comes before RemoveAllParts because it detaches the piece: the module
        // destroys its own object there, along with what still hangs from it.
        fly_off();
        destructionModuleHandler->RemoveAllParts();
        play_slow_motion();
        break;
    case ModuleParts::BikeUppreBody:
        fly_off();
        destructionModuleHandler->RemoveAllParts();
        break;
    case ModuleParts::CarTire:
    case ModuleParts::CarForntRightTire:
        destroy_car_tire();
        break;
    case ModuleParts::BikeTires:
        destroy_bike_tire();
        break;
    }
    // Sets how long a piece flies, and with that how long continuous_velocity pushes it. Tyres
    // that were shot off have already been destroyed without delay.
    world().destroy(object(), kBrokenPartLifetime);
}

void DMPartDamageHandler::hand_over_to_ragdoll()
{
    RagdollHandler* ragdoll = get_component<RagdollHandler>();
    if (!ragdoll)
    {
        platform::report_fault(*this, "modulePart", "a driver or rider part has no RagdollHandler");
        return;
    }
    ragdoll->MakeRagdoll();
    if (lastDamagedBodyPart == 0) // killed by a head hit
        play_slow_motion();
    // Body part 1 gets both pushes: the blast once, the after-blast force continuously. Tearing
    // the unit apart comes last, after the ragdoll has been made and pushed.
    ragdoll->AddForceToBodyPart(1, blastVariables.velocity);
    ragdoll->AddContinuousForce(1, afterBlastForceVariables.velocity,
                                afterBlastForceVariables.torque);
    if (canDestroyWholeModule)
        destructionModuleHandler->RemoveAllParts();
}

void DMPartDamageHandler::destroy_car_tire()
{
    CarModuleHandler* car = in_ancestors<CarModuleHandler>(object());
    if (platform::Animation* wheel_turner = nearest_animation(object()))
        world().destroy(*wheel_turner);
    // Tells the two ways a tyre is lost apart: dead means it was shot off, alive means the unit is
    // breaking up around it. Only a dead tyre starts sparks or adds spin to the body.
    bool dead = is_dead();
    // Read before fly_off() detaches the tyre, since the wheel's index is out of reach once the
    // parent is gone.
    int i = object().parent() ? object().parent()->sibling_index() : 0;
    if (!car)
        platform::report_fault(*this, "modulePart",
                               "a car tyre found no CarModuleHandler above it");
    else if (TirePaticlePositionHandler* effect = element(car->tireParticleSystems, i))
    {
        effect->StopTireParticle();
        if (dead && !car->moduleIsDestroyed)
            if (platform::Object* sparks = element(car->tireSpakleParticles, i))
                sparks->set_active(true); // the rim now throws sparks
    }
    if (modulePart == ModuleParts::CarForntRightTire && dead)
        destructionModuleHandler->AddAdditionalVelocityToCarBody(kFrontRightTireVelocity,
                                                                 kFrontRightTireTorque);
    if (!dead) // torn off with the whole unit
    {
        fly_off();
        return;
    }
    if (canDestroyWholeModule)
        destructionModuleHandler->RemoveAllParts();
    world().destroy(object()); // a shot-off tyre vanishes
}

void DMPartDamageHandler::destroy_bike_tire()
{
    if (platform::Animation* a = get_component<platform::Animation>(); a && !a->destroy_pending())
        world().destroy(*a);
    // A tyre torn off alive flies away whole; only one that was shot off stops its particle effect
    // and shows the entry of destroyedTire in its place.
    if (!is_dead())
    {
        fly_off();
        return;
    }
    BikeEnemyModuleHandler* bike = in_ancestors<BikeEnemyModuleHandler>(object());
    if (!bike)
        platform::report_fault(*this, "modulePart", "a bike tyre found no BikeEnemyModuleHandler");
    else
    {
        if (TirePaticlePositionHandler* effect = element(bike->tireParticleSystems, childIndex))
            effect->StopTireParticle();
        if (platform::Object* broken = element(bike->destroyedTire, childIndex))
            broken->set_active(true);
    }
    world().destroy(object());
}

// [SECTION] Fly-off
void DMPartDamageHandler::fly_off()
{
    // The first call detaches the piece and gives it one launch at the end of the frame; the
    // second goes on pushing it at each physics step.
    AddStartVelocityAndRotation(blastVariables.velocity, blastVariables.torque);
    AddCountinuosVelocity(afterBlastForceVariables.velocity, afterBlastForceVariables.torque);
}

platform::Rigidbody& DMPartDamageHandler::body()
{
    // Reuses the Rigidbody start() found, or adds one at first need, so parts without a body get
    // theirs only when they fly.
    if (!partRb)
        partRb = object().add_component<platform::Rigidbody>();
    return *partRb;
}

platform::RoutineHandle DMPartDamageHandler::AddStartVelocityAndRotation(vec3 velocity, vec3 torque)
{
    return start_routine(start_velocity(velocity, torque));
}

platform::Routine DMPartDamageHandler::start_velocity(vec3 velocity, vec3 torque)
{
    object().detach(); // keeps its place in the world
    body().set_constraints(platform::kFreezeNone);
    body().set_kinematic(false); // a part held on its car by its own body is let go
    vec3 push = explosionForce;  // the bomb hit that broke it off, if any
    co_await platform::end_of_frame();
    // speedMultiplier scales the part's own launch but not the bomb's push: velocity (0, 2, 0)
    // with multiplier 3 and push (1, 0, 0) gives (1, 6, 0).
    body().add_force(velocity * speedMultiplier + push, platform::ForceMode::VelocityChange);
    body().add_torque(torque * speedMultiplier, platform::ForceMode::VelocityChange);
}

platform::RoutineHandle DMPartDamageHandler::AddCountinuosVelocity(vec3 velocity, vec3 torque)
{
    return start_routine(continuous_velocity(velocity, torque));
}

platform::Routine DMPartDamageHandler::continuous_velocity(vec3 velocity, vec3 torque)
{
    co_await platform::next_physics_step();
    // The loop has no exit of its own and lasts as long as the part does. The pushes add up: 0.3
    // along x with multiplier 1 and an additional -0.1 gains 0.2 per step, so 2 after ten steps.
    for (;;)
    {
        // Read at every step: a later AddAdditionalVelocity changes a fly-off under way.
        body().add_force(velocity * speedMultiplier + additionalVelocity,
                         platform::ForceMode::VelocityChange);
        body().add_torque(torque * speedMultiplier + additionalTorque,
                          platform::ForceMode::VelocityChange);
        co_await platform::next_physics_step();
    }
}

// [SECTION] Flash
platform::RoutineHandle DMPartDamageHandler::Flash()
{
    return start_routine(flash());
}

platform::Routine DMPartDamageHandler::flash()
{
    isFlashing = true;
    flashDuration = 0.05f;
    platform::PooledList<platform::MaterialPtr> working = renderer->shared_materials();
    const platform::MaterialPtr& flash_material = destructionModuleHandler->flashMaterial;
    // Slots the renderer doesn't have are skipped: with three materials and the list {0, 5}, slot
    // 0 flashes and 5 is ignored. An empty list swaps the single main material instead.
    auto in_range = [&](int slot) {
        return slot >= 0 && static_cast<size_t>(slot) < working.size();
    };
    if (!MaterialNumList.empty())
    {
        for (int slot : MaterialNumList)
            if (in_range(slot))
                working[static_cast<size_t>(slot)] = flash_material;
        renderer->set_materials(working);
    }
    else
        renderer->set_material(flash_material);
    float elapsed = 0;
    // flashSpeed stretches or shortens the flash: at speed 1 and frames of 0.016 s, elapsed passes
    // 0.05 on the fourth frame; at 0.5 it takes seven. Death ends the wait early, and the
    // materials are still put back.
    while (elapsed < flashDuration && !is_dead())
    {
        elapsed += world().time().delta_time() * flashSpeed;
        co_await platform::next_frame();
    }
    if (!MaterialNumList.empty())
    {
        for (int slot : MaterialNumList)
            if (in_range(slot) && static_cast<size_t>(slot) < defaultMaterialList.size())
                working[static_cast<size_t>(slot)] = defaultMaterialList[static_cast<size_t>(slot)];
        renderer->set_materials(working);
    }
    else
        renderer->set_material(defaultMaterial);
    isFlashing = false;
}
} // namespace game
