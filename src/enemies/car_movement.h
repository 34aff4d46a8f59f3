// CarMovement: puts a vehicle's visible wheels where its wheel physics puts the wheels, and turns
// their roll clips at the vehicle's speed over the ground (the road's, plus its own run-in or
// glide), so the wheels stop when the world comes to a halt.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

#include <array>

namespace platform
{
class WheelCollider;
class MeshRenderer;
class Animation;
} // namespace platform

namespace game
{
class CarMovement final : public platform::Component
{
public:
    struct WheelColliders
    {
        using gw_record_tag = void;
        platform::Ref<platform::WheelCollider> FRWheelCollider;
        platform::Ref<platform::WheelCollider> FLWheelCollider;
        platform::Ref<platform::WheelCollider> RRWheelCollider;
        platform::Ref<platform::WheelCollider> RLWheelCollider;
    };
    struct WheelMeshes
    {
        using gw_record_tag = void;
        platform::Ref<platform::MeshRenderer> FRWheelMesh;
        platform::Ref<platform::MeshRenderer> FLWheelMesh;
        platform::Ref<platform::MeshRenderer> RRWheelMesh;
        platform::Ref<platform::MeshRenderer> RLWheelMesh;
    };
    // How fast the wheels roll: the road passes at `road_speed` units per second at full scenery
    // speed, and a roll clip plays at its own rate when the wheel covers `roll_clip_speed` units
    // of ground per second.
    struct Tuning
    {
        using gw_record_tag = void;
        float road_speed = 24;
        float roll_clip_speed = 12;
    };

    WheelColliders wheelColliders;
    WheelMeshes wheelMeshes; // a bike leaves the pair it lacks empty
    Tuning tuning;

    float ground_speed() const { return ground_speed_; } // units per second, last frame

private:
    void start() override;
    void update() override;

    std::array<platform::Ref<platform::Animation>, 4> rollers_; // in the order of the meshes
    platform::vec3 last_position_{0, 0, 0};
    float ground_speed_ = 0;
};
} // namespace game
