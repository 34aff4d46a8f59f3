// Layers: 32 named layers and the symmetric matrix of which layers touch, from the project
// settings (assets/project.json, keys "layers" and "layerCollisionMatrix"), with the room the
// physics world keeps ("physics").
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace platform
{
inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// Room the physics world keeps from a scene's start ("physics" in the project settings), so that
// the busiest steps of a fight find their lists already grown. A scene beyond it still runs; its
// lists grow once more.
struct PhysicsCapacity
{
    using gw_record_tag = void;
    int expected_bodies = 256;
    int expected_colliders = 1024;
    int expected_contacts = 256; // contact points in one step, over every touching pair
    int expected_joints = 128;
    int expected_joint_rows = 512; // the solver's rows for the joints: 3 to 6 a joint
};

class LayerSettings
{
public:
    LayerSettings(); // layer 0 "Default", every pair of layers touches

    const std::string& name(int layer) const { return names_[layer]; }
    int layer_of(std::string_view name) const; // -1 for an unknown or empty name
    bool collide(int a, int b) const { return (rows_[a] >> b) & 1u; }
    uint32_t collision_mask(int layer) const { return rows_[layer]; } // layers that touch it
    void set_collide(int a, int b, bool touch);
    void set_name(int layer, std::string name) { names_[layer] = std::move(name); }
    const PhysicsCapacity& capacity() const { return capacity_; }
    void set_capacity(const PhysicsCapacity& capacity) { capacity_ = capacity; }

    // Reads "layers" (an array of at most 32 names, index = layer, "" = unused) and
    // "layerCollisionMatrix" (layer name -> names of the layers it touches; a layer without a
    // row touches every layer). A pair touches only when neither row leaves the other out.
    // Either key may be missing. On a fault returns false with `error` naming the key and entry;
    // `out` is then unchanged.
    static bool load(const nlohmann::json& project, LayerSettings& out, std::string& error);

private:
    std::array<std::string, kLayerCount> names_;
    std::array<uint32_t, kLayerCount> rows_;
    PhysicsCapacity capacity_;
};
} // namespace platform
