#include "enemies/car_movement.h"

#include "enemies/parallax_handler.h"
#include "platform/anim/animation.h"
#include "platform/core/world.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"

#include <array>

namespace game
{
GW_RECORD(CarMovement::WheelColliders)
{
    GW_FIELD(FRWheelCollider);
    GW_FIELD(FLWheelCollider);
    GW_FIELD(RRWheelCollider);
    GW_FIELD(RLWheelCollider);
}

GW_RECORD(CarMovement::WheelMeshes)
{
    GW_FIELD(FRWheelMesh);
    GW_FIELD(FLWheelMesh);
    GW_FIELD(RRWheelMesh);
    GW_FIELD(RLWheelMesh);
}

GW_RECORD(CarMovement::Tuning)
{
    GW_FIELD(road_speed).min(0.0f);
    GW_FIELD(roll_clip_speed).min(0.01f);
}

GW_COMPONENT(CarMovement)
{
    GW_FIELD(wheelColliders);
    GW_FIELD(wheelMeshes);
    GW_FIELD(tuning);
}

namespace
{
// Front left, rear left, front right, rear right: the order the wheels are placed in.
struct Wheel
{
    platform::Ref<platform::WheelCollider> CarMovement::WheelColliders::*collider;
    platform::Ref<platform::MeshRenderer> CarMovement::WheelMeshes::*mesh;
};
constexpr std::array<Wheel, 4> kWheels = {{
    {&CarMovement::WheelColliders::FLWheelCollider, &CarMovement::WheelMeshes::FLWheelMesh},
    {&CarMovement::WheelColliders::RLWheelCollider, &CarMovement::WheelMeshes::RLWheelMesh},
    {&CarMovement::WheelColliders::FRWheelCollider, &CarMovement::WheelMeshes::FRWheelMesh},
    {&CarMovement::WheelColliders::RRWheelCollider, &CarMovement::WheelMeshes::RRWheelMesh},
}};
} // namespace

void CarMovement::start()
{
    last_position_ = transform().position();
    // The clip that rolls a wheel sits on the wheel or the object holding it.
    for (size_t i = 0; i < kWheels.size(); ++i)
        if (const platform::MeshRenderer* mesh = (wheelMeshes.*kWheels[i].mesh).get())
        {
            platform::Object& o = mesh->object();
            platform::Animation* roll = o.get_component<platform::Animation>();
            if (!roll && o.parent() && o.parent() != &object())
                roll = o.parent()->get_component<platform::Animation>();
            rollers_[i] = roll;
        }
}

void CarMovement::update()
{
    const float dt = world().time().delta_time();
    const platform::vec3 at = transform().position();
    const float scenery =
        ParallaxHandler::instance ? ParallaxHandler::instance->speedMultiplier : 1;
    ground_speed_ = tuning.road_speed * scenery + (dt > 0 ? (at.z - last_position_.z) / dt : 0);
    last_position_ = at;
    // All four poses are read before any mesh moves: each write would make the next wheel's
    // query bring every body in the world up to date again. The queries skip the vehicle's own
    // body, so the order of reads and writes does not change where the wheels go.
    std::array<platform::MeshRenderer*, 4> meshes{};
    std::array<platform::vec3, 4> positions{};
    for (size_t i = 0; i < kWheels.size(); ++i)
    {
        platform::WheelCollider* collider = (wheelColliders.*kWheels[i].collider).get();
        platform::MeshRenderer* mesh = (wheelMeshes.*kWheels[i].mesh).get();
        // A shot-off or torn-off wheel has left the vehicle and flies on its own.
        if (!collider || !mesh || !mesh->object().is_descendant_of(object()))
            continue;
        platform::quat rotation;
        collider->get_world_pose(positions[i], rotation);
        meshes[i] = mesh;
    }
    for (size_t i = 0; i < kWheels.size(); ++i)
    {
        if (!meshes[i])
            continue;
        meshes[i]->transform().set_position(positions[i]); // the mesh keeps its own rotation
        if (platform::Animation* roll = rollers_[i].get())
            roll->speed = std::max(ground_speed_, 0.0f) / tuning.roll_clip_speed;
    }
}
} // namespace game
