// The freeze: ice hits raise the target level, the shown level follows a tenth of the gap per
// frame, and each renderer's own materials run along the gradient and into the ice texture.
#include "damage/ice_effect_handler.h"
#include "damage/material_lerp.h"
#include "headless_world.h"
#include "platform/render/mesh_renderer.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace game;
using platform::Color;
using platform::Material;

namespace
{
// A unit "Car" with its ice effect over two renderers: Body (two slots: a textured red and a plain
// green) and Roof (one slot, only slot listed by `roof_slots` freezes).
std::string unit_scene(const std::string& roof_slots = "[]")
{
    // Body leaves out `specificMaterialNumbers` and both its slots freeze. The `#id/Component`
    // strings hand the handler one lerp per renderer, and the text is split so that `roof_slots`
    // lands in the JSON as a bare array.
    return R"({"objects": [{"name": "Car", "id": "car", "components": [
        {"type": "IceEffectHandler", "iceMaterialLerps": ["#body/MaterialLerp", "#roof/MaterialLerp"]}],
      "children": [
        {"name": "Body", "id": "body", "components": [
          {"type": "MeshRenderer", "sharedMaterials": [{"color": [1, 0, 0], "texture": "checker"},
                                                       {"color": [0, 1, 0]}]},
          {"type": "MaterialLerp", "iceTex": "ice",
           "iceColorGradient": {"colorKeys": [[0, [0.2, 0.4, 1]], [1, [0.8, 0.9, 1]]]}}]},
        {"name": "Roof", "id": "roof", "components": [
          {"type": "MeshRenderer", "sharedMaterials": [{"color": [1, 1, 0]}, {"color": [0, 0, 1]}]},
          {"type": "MaterialLerp", "iceTex": "ice", "specificMaterialNumbers": )" +
           roof_slots + R"(,
           "iceColorGradient": {"colorKeys": [[0, [0.2, 0.4, 1]], [1, [0.8, 0.9, 1]]]}}]}]}]})";
}

// The gradient's colours at keys 0 and 1, copied by hand from the scene text above, so a change to
// the gradient there has to be made here too.
const Color kStart{0.2f, 0.4f, 1, 1};
const Color kEnd{0.8f, 0.9f, 1, 1};

void expect_color(Color got, Color want)
{
    EXPECT_NEAR(got.r, want.r, 1e-3f);
    EXPECT_NEAR(got.g, want.g, 1e-3f);
    EXPECT_NEAR(got.b, want.b, 1e-3f);
}

struct Unit
{
    HeadlessWorld w;
    // The step after loading matters: until the first frame the slots hold the shared assets, so a
    // material fetched earlier through `mat` would not be the copy that freezes.
    explicit Unit(const std::string& scene = unit_scene())
    {
        EXPECT_TRUE(w.load_text(scene)) << w.all_errors();
        w.step();
    }
    IceEffectHandler& ice() const
    {
        return *w.world.find("Car")->get_component<IceEffectHandler>();
    }
    Material& mat(const char* renderer, size_t slot) const
    {
        return *w.world.find(renderer)
                    ->get_component<platform::MeshRenderer>()
                    ->sharedMaterials[slot];
    }
};
} // namespace

TEST(IceEffectHandler, HitsRaiseTheTargetLevelByTheirShareOfStartHealth)
{
    Unit u;
    // Damage adds up across hits, and the level is twice the share of start health: 10 of 100
    // gives 0.2, then 30 gives 0.6, 50 gives 1 and 100 gives 2. `tempTarget` holds the plain
    // share, hence the doubling below.
    constexpr std::pair<float, float> hits[] = {{10, 0.2f}, {20, 0.6f}, {20, 1.0f}, {50, 2.0f}};
    for (auto [damage, level] : hits)
    {
        SCOPED_TRACE(damage);
        u.ice().SetTargetIceEffect(damage, 100);
        EXPECT_NEAR(2 * u.ice().tempTarget, level, 1e-5f);
    }
    EXPECT_FLOAT_EQ(u.ice().currentEffectHealth, 100);
}

TEST(IceEffectHandler, ShownLevelClosesATenthOfTheGapEachFrameWhateverTheFrameTime)
{
    for (double dt : {1.0 / 120, 1.0 / 30})
    {
        SCOPED_TRACE(dt);
        Unit u;
        // Set after the constructor's step, which saw no damage and left the level at 0. The
        // frames then give 0 + 0.1 * 1 = 0.1 and 0.1 + 0.1 * 0.9 = 0.19; scaling the step by `dt`
        // would split the two cases.
        u.w.dt = dt;
        u.ice().SetTargetIceEffect(50, 100); // target level 1
        u.w.step();
        EXPECT_NEAR(u.ice().lerpTarget, 0.1f, 1e-6f);
        u.w.step();
        EXPECT_NEAR(u.ice().lerpTarget, 0.19f, 1e-6f);
    }
}

TEST(IceEffectHandler, HalfTheStartHealthEndsTheColourPhase)
{
    Unit u;
    platform::TexturePtr own = u.mat("Body", 0).main_texture();
    for (float damage : {10.0f, 20.0f, 20.0f})
        u.ice().SetTargetIceEffect(damage, 100);
    float last = 0;
    // The gap shrinks to 0.9 of itself each frame, so about 7e-10 of it is left after 200 frames.
    for (int i = 0; i < 200; ++i)
    {
        u.w.step();
        ASSERT_GE(u.ice().lerpTarget, last) << "the level never falls";
        last = u.ice().lerpTarget;
    }
    EXPECT_NEAR(u.ice().lerpTarget, 1, 1e-4f);
    for (size_t slot : {0u, 1u})
    {
        Material& m = u.mat("Body", slot);
        expect_color(m.get_color(Material::color_id()), kEnd);
        expect_color(m.get_color(Material::color_dim_id()), kEnd);
        EXPECT_NEAR(m.get_float(Material::texture_impact_id()), 0, 1e-3f);
    }
    EXPECT_EQ(u.mat("Body", 0).main_texture(), own) << "the ice texture waits for level 1";
}

TEST(IceEffectHandler, TheWholeStartHealthFreezesThrough)
{
    Unit u;
    // 100 of 100 sets the target to 2. The second phase runs the gradient backwards, so the colour
    // ends on `kStart` and the impact is back at 1, now with the ice texture.
    u.ice().SetTargetIceEffect(100, 100);
    u.w.step(200);
    EXPECT_NEAR(u.ice().lerpTarget, 2, 1e-4f);
    Material& m = u.mat("Body", 0);
    ASSERT_TRUE(m.main_texture());
    EXPECT_EQ(m.main_texture()->name, "ice");
    expect_color(m.get_color(Material::color_id()), kStart);
    EXPECT_NEAR(m.get_float(Material::texture_impact_id()), 1, 1e-3f);
}

TEST(IceEffectHandler, AUnitWithoutStartHealthCannotFreeze)
{
    Unit u;
    // 10 / 0 has no finite value, and a NaN let into the level would survive each later blend. The
    // level has to stay 0 and the mistake has to show as a fault.
    u.ice().SetTargetIceEffect(10, 0);
    u.w.step();
    EXPECT_FALSE(std::isnan(u.ice().lerpTarget));
    EXPECT_FLOAT_EQ(u.ice().lerpTarget, 0);
    EXPECT_FALSE(u.w.world.faults().empty());
}

TEST(MaterialLerp, LevelsAcrossBothPhases)
{
    struct Case
    {
        float level;
        float gradient_at, impact;
        bool iced;
    };
    // Up to level 1 the gradient is read at the level and the impact is 1 - level; above it, at 2
    // - level with impact level - 1. So 0.5 and 1.5 differ only in texture. Level 1 itself still
    // shows the own texture, and at 2.5 the gradient position stops at 0 while the impact goes on
    // to 1.5.
    const Case cases[] = {{0, 0, 1, false}, {0.5f, 0.5f, 0.5f, false},
                          {1, 1, 0, false}, {1.5f, 0.5f, 0.5f, true},
                          {2, 0, 1, true},  {2.5f, 0, 1.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Unit u;
        platform::TexturePtr own = u.mat("Body", 0).main_texture();
        auto& lerp = *u.w.world.find("Body")->get_component<MaterialLerp>();
        lerp.UpdateIceTimer(c.level);
        Material& m = u.mat("Body", 0);
        expect_color(m.get_color(Material::color_id()),
                     lerp.iceColorGradient.evaluate(c.gradient_at));
        EXPECT_NEAR(m.get_float(Material::texture_impact_id()), c.impact, 1e-5f);
        EXPECT_EQ(m.main_texture(), c.iced ? lerp.iceTex : own);
    }
}

TEST(MaterialLerp, OnlyListedSlotsFreeze)
{
    Unit u(unit_scene("[1]"));
    u.ice().SetTargetIceEffect(100, 100);
    // The level passes 1 in the seventh frame, 2 * (1 - 0.9^7) = 1.04, so 100 frames leave ample
    // room for the texture swap.
    u.w.step(100);
    Material& kept = u.mat("Roof", 0);
    expect_color(kept.color(), Color{1, 1, 0, 1});
    EXPECT_FALSE(kept.has_property(Material::texture_impact_id()));
    EXPECT_FALSE(kept.main_texture());
    Material& frozen = u.mat("Roof", 1);
    ASSERT_TRUE(frozen.main_texture());
    EXPECT_EQ(frozen.main_texture()->name, "ice");
}

TEST(MaterialLerp, ChangesOnlyThisRenderersOwnCopies)
{
    // `Unit` does not fit here: its constructor already steps, and by then the slot no longer
    // holds the shared material.
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(unit_scene())) << w.all_errors();
    // Before the first frame the slots still hold the shared assets.
    platform::MaterialPtr shared =
        w.world.find("Body")->get_component<platform::MeshRenderer>()->sharedMaterials[0];
    w.step();
    w.world.find("Car")->get_component<IceEffectHandler>()->SetTargetIceEffect(100, 100);
    w.step(50);
    expect_color(shared->color(), Color{1, 0, 0, 1});
    EXPECT_EQ(shared->main_texture()->name, "checker");
}

TEST(MaterialLerp, WithoutMaterialsIgnoresUpdates)
{
    HeadlessWorld w;
    ASSERT_TRUE(
        w.load_text(R"({"objects": [{"name": "Bare", "components": [{"type": "MaterialLerp"}]}]})"))
        << w.all_errors();
    w.step();
    auto& lerp = *w.world.find("Bare")->get_component<MaterialLerp>();
    // 1.5 lies in the phase that swaps textures, yet there is no material to write to. Unlike zero
    // start health, this counts as no fault.
    lerp.UpdateIceTimer(1.5f);
    EXPECT_TRUE(lerp.meshMaterials.empty());
    EXPECT_TRUE(w.world.faults().empty());
}
