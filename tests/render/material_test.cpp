/*
 * Checks how materials are shared, copied, hashed and read from JSON. A fixture gives two mesh
 * renderers the same pair of materials, so a write through one renderer's own copies can be told
 * from a write to the shared asset, by reading properties back and by comparing hashes. The other
 * tests use bare materials, scene text or library files. Named materials go into a global registry
 * that scenes look names up in, so a material must be registered before a scene that names it is
 * loaded.
 */
#include "headless_world.h"
#include "platform/core/state_hash.h"
#include "platform/render/material_codec.h"
#include "platform/render/mesh_renderer.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
using namespace platform;

// Both renderers start from the same two pointers, so a later difference between them comes from a
// copy or a swap made by the test.
struct TwoRenderers : testing::Test
{
    HeadlessWorld hw;
    MaterialPtr paint = make_material("paint", {1, 0, 0, 1});
    MaterialPtr glass = make_material("glass", {0, 0, 1, 1});
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;

    void SetUp() override
    {
        // A is created before B: the world hash test reads B's entry as objects[1] and depends on
        // this order.
        a = hw.world.create_object("A").add_component<MeshRenderer>();
        b = hw.world.create_object("B").add_component<MeshRenderer>();
        a->set_materials({paint, glass});
        b->set_materials({paint, glass});
    }
};

TEST_F(TwoRenderers, OwnCopiesChangeOnlyThisObject)
{
    // The call to material() gives a its own copy of the first slot, so the write lands there and
    // paint stays red for b.
    a->material()->set_color({0, 1, 0, 1});
    EXPECT_EQ(a->material()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(b->shared_material()->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(paint->color(), (Color{1, 0, 0, 1})); // the asset itself is untouched

    // materials() hands out own copies for the whole list. The vector holds pointers, so a write
    // through mats[1] reaches the renderer without setting the list again.
    std::vector<MaterialPtr> mats = a->materials();
    mats[1]->set_float("_TextureImpact", 0.25f);
    EXPECT_FLOAT_EQ(a->shared_materials()[1]->get_float("_TextureImpact"), 0.25f);
    // Nothing else sets this property on glass, so its mere presence would betray a write that
    // leaked out of a's copy.
    EXPECT_FALSE(b->shared_materials()[1]->has_property("_TextureImpact"));
    EXPECT_FALSE(glass->has_property("_TextureImpact"));
}

TEST_F(TwoRenderers, CopiesAreMadeOnceAndKeptAcrossSwaps)
{
    // materials() must reuse this copy for slot 0. A second copy would cut off anyone still
    // writing through first.
    MaterialPtr first = a->material();
    EXPECT_EQ(a->material(), first);
    std::vector<MaterialPtr> own = a->materials();
    EXPECT_EQ(own[0], first);

    // A flash swaps a shared material in and the own copies back: they stay this renderer's.
    MaterialPtr flash = make_material("flash", {1, 1, 1, 1});
    a->set_materials({flash, glass});
    a->set_materials(own);
    // Had the swap made the renderer forget which copies were its own, materials() would copy
    // again and return other pointers.
    EXPECT_EQ(a->materials(), own);
    // The shared list never copies.
    b->set_shared_material(flash);
    EXPECT_EQ(b->shared_material(), flash);
}

// A material's hash is kept between writes: every setter must drop it, and what is kept must be
// what a material never hashed before gives for the same writes.
TEST(MaterialHash, EveryWriteIsSeenAndTheKeptHashIsAFreshOne)
{
    using Write = void (*)(Material&);
    // The order matters: writes pile up, and each must change the state the one before it left, as
    // the loop expects a new hash every time. So _ColorDim goes from 0.5 to 0.4, and _DetailTex
    // from a texture to null. Emission goes 2, -0.0, 0.0: the two zeros compare equal as floats,
    // so a setter that skipped equal values would fail here.
    const Write writes[] = {
        [](Material& m) { m.set_name("other"); },
        [](Material& m) { m.set_shader(ShaderKind::Additive); },
        [](Material& m) { m.set_main_texture(builtin_texture("ice")); },
        [](Material& m) { m.set_texture("_MainTex", builtin_texture("checker")); },
        [](Material& m) {
            m.set_texture_scale({2, 3});
        },
        [](Material& m) {
            m.set_color({0, 1, 0, 1});
        },
        [](Material& m) {
            m.set_color("_ColorDim", {0, 0.5f, 0, 1});
        },
        [](Material& m) {
            m.set_color("_ColorDim", {0, 0.4f, 0, 1});
        }, // an existing slot
        [](Material& m) { m.set_float(Material::emission_id(), 2); },
        [](Material& m) { m.set_float(Material::emission_id(), -0.0f); },
        [](Material& m) { m.set_float(Material::emission_id(), 0.0f); }, // only the sign differs
        [](Material& m) { m.set_texture("_DetailTex", builtin_texture("noise")); },
        [](Material& m) { m.set_texture("_DetailTex", nullptr); },
    };
    Material kept("paint");
    // Hashing before the first write fills the kept hash, so that even write 0 has a stale one to
    // drop.
    uint64_t before = kept.state_hash();
    for (size_t i = 0; i < std::size(writes); ++i)
    {
        writes[i](kept);
        // This material is not hashed until writes 0 to i are all in. For i = 2 it gets the name,
        // shader and main texture in one go, while kept was hashed after each of them.
        Material fresh("paint");
        for (size_t j = 0; j <= i; ++j)
            writes[j](fresh);
        EXPECT_EQ(kept.state_hash(), fresh.state_hash()) << "after write " << i;
        // The check above would still pass if both hashes ignored the written field; this one
        // would not.
        EXPECT_NE(kept.state_hash(), before) << "write " << i << " went unseen";
        before = kept.state_hash();
    }
}

TEST_F(TwoRenderers, TheWorldHashSeesWritesToMaterialsSharedOrOwnAndToTheMesh)
{
    const uint64_t at_start = hash_world_state(hw.world);
    std::vector<ObjectHash> objects;
    // No copies exist yet, so this write goes to the one material both renderers show.
    glass->set_float("_TextureImpact", 0.5f); // shared by both renderers
    const uint64_t shared_written = hash_world_state(hw.world, &objects);
    EXPECT_NE(shared_written, at_start);
    ASSERT_EQ(objects.size(), 2u);
    const uint64_t b_before = objects[1].hash;

    a->materials()[1]->set_float("_TextureImpact", 0.75f); // a's own copy
    EXPECT_NE(hash_world_state(hw.world, &objects), shared_written);
    EXPECT_EQ(objects[1].hash, b_before) << "b still shows the shared material";
    EXPECT_EQ(glass->get_float("_TextureImpact"), 0.5f);

    // The mesh name keeps its hash too.
    const uint64_t own_written = hash_world_state(hw.world);
    // The mesh is changed by plain assignment, not through a setter of the renderer, and the world
    // hash must still move.
    a->mesh = std::string("sphere");
    EXPECT_NE(hash_world_state(hw.world), own_written);
}

TEST(MaterialData, LoadsInlineAndNamedMaterialsAndNamesFaults)
{
    register_material("car_red", make_material("car_red", {0.9f, 0.1f, 0.1f, 1}));
    HeadlessWorld hw;
    ASSERT_TRUE(hw.load_text(R"({"objects": [
        {"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "capsule",
          "sharedMaterials": ["material:car_red",
            {"color": "#00ff00", "colorDim": [0, 0.5, 0], "texture": "ice", "textureImpact": 0.5}]}]}]})"))
        << hw.all_errors();
    auto* r = hw.world.find("Car")->get_component<MeshRenderer>();
    ASSERT_EQ(r->shared_materials().size(), 2u);
    // A named entry resolves to the registered material itself, not to a copy: the pointers are
    // equal.
    EXPECT_EQ(r->shared_materials()[0], find_material("car_red"));
    const Material& inline_mat = *r->shared_materials()[1];
    // Neither colour gives an alpha, and both come out opaque: "#00ff00" reads as (0, 1, 0, 1).
    EXPECT_EQ(inline_mat.color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(inline_mat.shade_color_dim(), (Color{0, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(inline_mat.shade_texture_impact(), 0.5f);
    ASSERT_TRUE(inline_mat.main_texture());
    EXPECT_EQ(inline_mat.main_texture()->name, "ice");

    // Each value has a single fault, paired with the text its error must contain.
    const std::pair<const char*, const char*> bad[] = {
        {R"(["material:nope"])", "no material \"nope\""},
        {R"([{"shader": "Glossy"}])", "unknown shader \"Glossy\""},
        {R"([{"texture": "marble"}])", "unknown texture \"marble\""},
        {R"([{"colour": [1, 0, 0]}])", "unknown material key \"colour\""},
    };
    for (auto [materials, message] : bad)
    {
        SCOPED_TRACE(materials);
        // A new world for each case keeps the errors of one out of the next.
        HeadlessWorld bad_world;
        std::string scene = std::string(R"({"objects": [{"name": "X", "components": [)") +
                            R"({"type": "MeshRenderer", "sharedMaterials": )" + materials + "}]}]}";
        EXPECT_FALSE(bad_world.load_text(scene));
        std::string all = bad_world.all_errors();
        EXPECT_NE(all.find(message), std::string::npos) << all;
        // The error must also name the property at fault, so that a scene's author can find the
        // place.
        EXPECT_NE(all.find("sharedMaterials"), std::string::npos) << all;
    }
}
} // namespace

namespace
{
TEST(MaterialData, LibraryFileRegistersAllOrNothing)
{
    const std::string dir = std::string(GW_BINARY_DIR) + "/";
    // The stream is a temporary, so the file is flushed and closed before its path is returned and
    // read.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir + name) << text;
        return dir + name;
    };
    std::vector<std::string> errors;
    EXPECT_TRUE(platform::load_material_library(write("materials_ok.json", R"({
            // comments are allowed, as in every data file
            "lib_ice": {"shader": "Transparent", "color": [0.7, 0.9, 1, 0.6], "texture": "ice"},
            "lib_glow": {"shader": "Additive", "color": "#ffaa33", "emission": 2}})"),
                                                errors));
    ASSERT_TRUE(platform::find_material("lib_ice"));
    EXPECT_EQ(platform::find_material("lib_ice")->name(), "lib_ice");
    EXPECT_EQ(platform::find_material("lib_glow")->shader(), platform::ShaderKind::Additive);

    errors.clear();
    EXPECT_FALSE(platform::load_material_library(
        write("materials_bad.json",
              R"({"lib_fine": {"color": [1, 1, 1]}, "lib_broken": {"shader": "Chrome"}})"),
        errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("materials_bad.json: lib_broken: unknown shader"), std::string::npos)
        << errors[0];
    // lib_fine has no fault of its own, but one broken entry keeps the whole file out of the
    // registry.
    EXPECT_FALSE(platform::find_material("lib_fine"));
    // A file that cannot be opened is a failed load, not an empty library.
    EXPECT_FALSE(platform::load_material_library(dir + "no_such_file.json", errors));
}
} // namespace
