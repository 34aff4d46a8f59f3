// Rendering speed: a 1280 x 720 frame of a road scene with 2,000 boxes and 200 interface
// elements, drawn offscreen by the real window backend (llvmpipe on these machines).
#include "game_services.h"
#include "platform/app/window.h"
#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace platform;

// The mesh name also serves as the object's name. Position, scale and rotation (in degrees) are
// local to the parent, so car parts are given in the car's own space. The object is returned so
// that a caller can still change its renderer, as the stripes do to stop casting shadows.
Object& shape(World& w, const char* mesh, vec3 pos, vec3 scale, const MaterialPtr& m,
              Object* parent = nullptr, vec3 euler_deg = vec3(0))
{
    Object& o = w.create_object(mesh, parent);
    o.transform().set_local_position(pos);
    o.transform().set_local_scale(scale);
    o.transform().set_local_rotation(euler(euler_deg));
    auto* r = o.add_component<MeshRenderer>();
    r->mesh = std::string(mesh);
    r->set_material(m);
    return o;
}

// Both anchors sit at one point of the parent, so the size is the element's full size and does not
// follow the parent's. The rect draws nothing until an image or a label is added.
Object& rect(World& w, Object& parent, const char* name, vec2 anchor, vec2 pos, vec2 size)
{
    Object& o = w.create_object(name, &parent);
    auto* r = o.add_component<RectTransform>();
    r->anchorMin = r->anchorMax = anchor;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return o;
}

// Returns the component so that the caller can set the image type and fill amount afterwards.
Image& image(Object& o, const char* sprite, Color c)
{
    auto* i = o.add_component<Image>();
    i->sprite = sprite;
    i->color = c;
    return *i;
}

// The text gets a child object of its own, stretched over the whole parent: anchors from 0 to 1
// with no extra size. The parent's rect therefore sets where the text is laid out, and the
// alignment places it inside.
Text& label(World& w, Object& parent, const char* text, int size, Color c,
            Text::Anchor align = Text::Anchor::MiddleCenter)
{
    Object& o = w.create_object("Label", &parent);
    auto* r = o.add_component<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    auto* t = o.add_component<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->bold = true;
    t->alignment = align;
    t->outline = true;
    return *t;
}

// The benchmark scene: a road through fields with buildings, a column of cars, and a HUD.
// Returns the number of boxes and interface elements made.
std::pair<int, int> build_scene(World& w)
{
    // Both counts are kept by hand next to the calls that create things. Only "box" meshes count
    // as boxes, not planes, cylinders or cones, and only images and texts count as elements. The
    // loops that fill up to 2000 and 200 rely on these counts, so a new shape or element above
    // them must be added here too.
    int boxes = 0, elements = 0;
    Object& cam = w.create_object("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().set_position({0, 9, -14});
    cam.transform().set_rotation(euler(24, 0, 0));
    auto* c = cam.add_component<Camera>();
    c->fieldOfView = 55;
    c->fogStart = 40;
    c->fogEnd = 170;
    Object& sun = w.create_object("Sun");
    sun.transform().set_rotation(euler(48, -35, 0));
    sun.add_component<Light>();

    auto road = make_material("road", {0.32f, 0.33f, 0.37f, 1});
    road->set_main_texture(builtin_texture("asphalt"));
    road->set_texture_scale({4, 4});
    auto grass = make_material("grass", {0.45f, 0.72f, 0.35f, 1});
    grass->set_main_texture(builtin_texture("noise"));
    grass->set_texture_scale({8, 8});
    auto stripe = make_material("stripe", {0.95f, 0.95f, 0.9f, 1});
    auto kerb = make_material("kerb", {0.85f, 0.3f, 0.25f, 1});
    auto trunk = make_material("trunk", {0.5f, 0.35f, 0.22f, 1});
    auto leaves = make_material("leaves", {0.25f, 0.6f, 0.3f, 1});
    auto tyre = make_material("tyre", {0.15f, 0.15f, 0.17f, 1});
    auto glass = make_material("glass", {0.55f, 0.75f, 0.9f, 1});
    const Color paints[] = {{0.92f, 0.3f, 0.25f, 1},  {0.25f, 0.5f, 0.9f, 1},
                            {0.98f, 0.75f, 0.2f, 1},  {0.3f, 0.75f, 0.5f, 1},
                            {0.85f, 0.85f, 0.88f, 1}, {0.6f, 0.35f, 0.8f, 1}};
    const Color walls[] = {{0.93f, 0.87f, 0.76f, 1},
                           {0.8f, 0.84f, 0.9f, 1},
                           {0.95f, 0.7f, 0.55f, 1},
                           {0.75f, 0.8f, 0.72f, 1}};
    // Materials are made once and shared: the 60 cars use six paints, ten cars to each, and the
    // buildings take turns with four wall colours.
    std::vector<MaterialPtr> paint_mats, wall_mats;
    for (Color p : paints)
        paint_mats.push_back(make_material("paint", p));
    for (Color p : walls)
        wall_mats.push_back(make_material("wall", p));

    // The ground and the road markings only receive shadows.
    for (Object* o : {&shape(w, "plane", {0, 0, 120}, {1.4f, 1, 30}, road),
                      &shape(w, "plane", {-57, -0.02f, 120}, {10, 1, 30}, grass),
                      &shape(w, "plane", {57, -0.02f, 120}, {10, 1, 30}, grass)})
        o->get_component<MeshRenderer>()->castShadows = false;
    // The fixed seed gives the same sequence of numbers each time the scene is built, which keeps
    // runs comparable. An extra draw anywhere shifts the values of all the later ones.
    uint32_t rng = 12345;
    // The multiplication wraps at 32 bits. The top 24 bits, which a float holds exactly, are
    // divided by 2^24, so the result is at least 0 and below 1. The first draw is 342300 /
    // 16777216, about 0.02.
    auto rnd = [&rng] {
        rng = rng * 1664525u + 1013904223u;
        return float(rng >> 8) / float(1 << 24);
    };
    // Lane stripes and kerbs: 2 x 120 + 2 x 150 boxes.
    for (int i = 0; i < 120; ++i)
    {
        // Stripes 1.2 long every 2.5 leave gaps of 1.3. At x = -2.3 and 2.3 they run midway
        // between the car lanes, which are 4.6 apart.
        for (float x : {-2.3f, 2.3f})
            shape(w, "box", {x, 0.02f, -10 + i * 2.5f}, {0.2f, 0.04f, 1.2f}, stripe)
                .get_component<MeshRenderer>()
                ->castShadows = false;
        boxes += 2;
    }
    for (int i = 0; i < 150; ++i)
    {
        // Kerb pieces are as long as their spacing, 2, so they form an unbroken line in
        // alternating colours. Unlike the stripes they keep casting shadows.
        for (float x : {-7.2f, 7.2f})
            shape(w, "box", {x, 0.1f, -10 + i * 2.0f}, {0.4f, 0.2f, 2.0f}, i % 2 ? kerb : stripe);
        boxes += 2;
    }
    // Cars: body, cabin, window and two bumpers (5 boxes), four cylinder wheels.
    std::vector<Object*> bars;
    for (int i = 0; i < 60; ++i)
    {
        // Three cars to a row, 20 rows. Car 7 has 7 % 3 - 1 = 0, the middle lane, and row 2, so
        // its z lies between 24 and 27. Rows are 9 apart and the random shift is below 3, which
        // leaves at least 6 between the centres of cars in a lane, more than a car's length.
        float lane = float(i % 3 - 1) * 4.6f;
        vec3 at(lane + (rnd() - 0.5f), 0, 6 + float(i / 3) * 9 + rnd() * 3);
        Object& car = w.create_object("Car");
        car.transform().set_position(at);
        car.transform().set_rotation(euler(0, (rnd() - 0.5f) * 10, 0));
        const MaterialPtr& paint = paint_mats[size_t(i) % paint_mats.size()];
        shape(w, "box", {0, 0.75f, 0}, {1.9f, 0.7f, 4.0f}, paint, &car);
        shape(w, "box", {0, 1.4f, -0.3f}, {1.6f, 0.6f, 2.0f}, paint, &car);
        // The cabin ends at z = 0.7 and the window reaches 0.745, so the glass stands slightly
        // proud of the paint instead of being hidden in it.
        shape(w, "box", {0, 1.42f, 0.72f}, {1.5f, 0.48f, 0.05f}, glass, &car);
        shape(w, "box", {0, 0.55f, 2.05f}, {1.95f, 0.3f, 0.15f}, tyre, &car);
        shape(w, "box", {0, 0.55f, -2.05f}, {1.95f, 0.3f, 0.15f}, tyre, &car);
        boxes += 5;
        // The first 24 cars are the eight nearest rows. Their bars are added later, with the
        // interface elements.
        if (i < 24) // health bars over the nearer cars: world-space canvases
            bars.push_back(&car);
        // The quarter turn about z lays each cylinder's axis across the car, as an axle runs.
        for (float x : {-0.95f, 0.95f})
            for (float z : {-1.3f, 1.3f})
                shape(w, "cylinder", {x, 0.4f, z}, {0.8f, 0.14f, 0.8f}, tyre, &car, {0, 0, 90});
    }
    // Buildings and trees beside the road: the rest of the boxes.
    int b = 0;
    // Stripes, kerbs and cars have made 240 + 300 + 300 = 840 boxes, so 1160 remain. Three
    // buildings give four boxes, one of them with a second box on its roof, so the loop runs 870
    // times.
    while (boxes < 2000)
    {
        // Even numbers go to the left and odd ones to the right, and each pair moves 3.2 further
        // along the road.
        float side = b % 2 ? 1.0f : -1.0f;
        float z = -10 + float(b / 2) * 3.2f;
        float x = side * (13 + rnd() * 30);
        float h = 2 + rnd() * 6;
        float wdt = 2 + rnd() * 3;
        // Half the height as the centre puts the base of the building on the ground.
        shape(w, "box", {x, h * 0.5f, z + rnd()}, {wdt, h, 2.6f},
              wall_mats[size_t(b) % wall_mats.size()]);
        ++boxes;
        // The count is tested again because the building itself may have been the last box; a roof
        // would then overshoot the total.
        if (boxes < 2000 && b % 3 == 0)
        {
            shape(w, "box", {x, h + 0.3f, z}, {wdt * 0.6f, 0.6f, 1.6f}, kerb);
            ++boxes;
        }
        // Trees are a cylinder and a cone, so they add to the drawing load but not to the box
        // count.
        if (b % 4 == 1)
        {
            float tx = side * (9.5f + rnd() * 2);
            shape(w, "cylinder", {tx, 0.6f, z}, {0.3f, 0.6f, 0.3f}, trunk);
            shape(w, "cone", {tx, 1.1f, z}, {1.8f, 2.6f, 1.8f}, leaves);
        }
        ++b;
    }
    // The ice beam, from the player's car forward.
    Object& beam = w.create_object("Beam");
    auto* line = beam.add_component<LineRenderer>();
    line->positions = {{0, 1.2f, 8}, {4.6f, 1.0f, 33}};
    line->startWidth = 0.35f;
    line->endWidth = 0.15f;
    line->startColor = {0.6f, 0.9f, 1, 0.9f};
    line->endColor = {0.8f, 1, 1, 0.6f};

    // HUD: 200 elements on a 1280 x 720 reference canvas.
    Object& canvas = w.create_object("Canvas");
    canvas.add_component<Canvas>();
    canvas.add_component<RectTransform>();
    const Color panel{0.08f, 0.1f, 0.16f, 0.72f};
    const Color white{1, 1, 1, 1};
    Object& coins = rect(w, canvas, "Coins", {1, 1}, {-120, -44}, {200, 56});
    image(coins, "pill", panel).imageType = Image::Type::Sliced;
    image(rect(w, coins, "Icon", {0, 0.5f}, {30, 0}, {44, 44}), "coin", white);
    label(w, coins, "1,250", 30, white).alignment = Text::Anchor::MiddleRight;
    elements += 3;
    Object& wave = rect(w, canvas, "Wave", {0.5f, 1}, {0, -44}, {260, 56});
    image(wave, "pill", panel).imageType = Image::Type::Sliced;
    label(w, wave, "WAVE 3/5", 30, {1, 0.85f, 0.3f, 1});
    elements += 2;
    Object& timer = rect(w, canvas, "Timer", {0, 1}, {110, -44}, {180, 56});
    image(timer, "pill", panel).imageType = Image::Type::Sliced;
    label(w, timer, "01:27", 30, white);
    elements += 2;
    Object& hp = rect(w, canvas, "Health", {0.5f, 1}, {0, -96}, {420, 26});
    image(hp, "pill", {0.1f, 0.1f, 0.12f, 0.8f}).imageType = Image::Type::Sliced;
    Image& fill = image(rect(w, hp, "Fill", {0.5f, 0.5f}, {0, 0}, {412, 18}), "white",
                        {0.35f, 0.85f, 0.4f, 1});
    // A filled image shows only the given share of itself, here 72% of the bar.
    fill.imageType = Image::Type::Filled;
    fill.fillAmount = 0.72f;
    elements += 2;
    const char* weapons[] = {"pistol", "ice", "flame", "bomb", "drone", "shield"};
    for (int i = 0; i < 6; ++i)
    {
        // Subtracting 2.5 centres the six buttons: their x runs from -280 to 280 in steps of 112,
        // which leaves gaps of 16 between buttons 96 wide.
        Object& btn = rect(w, canvas, "Weapon", {0.5f, 0}, {(float(i) - 2.5f) * 112, 70}, {96, 96});
        image(btn, "rounded", i == 1 ? Color{0.3f, 0.65f, 0.95f, 1} : panel).imageType =
            Image::Type::Sliced;
        image(rect(w, btn, "Icon", {0.5f, 0.5f}, {0, 8}, {60, 60}), weapons[i], white);
        Image& cd = image(rect(w, btn, "Cooldown", {0.5f, 0.5f}, {0, 0}, {96, 96}), "rounded",
                          {0, 0, 0, 0.45f});
        cd.imageType = Image::Type::Filled;
        cd.fillMethod = Image::FillMethod::Radial360;
        // Each button shows another stage of the cooldown, from 0 on the first to 0.75 on the
        // last.
        cd.fillAmount = 0.15f * float(i);
        // The label stretches over its parent, so this small rect exists only to hold it at the
        // foot of the button. It is not counted as an element.
        Object& lv = rect(w, btn, "Level", {0.5f, 0}, {0, 12}, {90, 22});
        label(w, lv, ("LV " + std::to_string(i + 1)).c_str(), 16, white);
        elements += 4;
    }
    image(rect(w, canvas, "Aim", {0.5f, 0.5f}, {60, 40}, {72, 72}), "crosshair",
          {1, 0.3f, 0.25f, 0.95f});
    ++elements;
    for (size_t i = 0; i < bars.size(); ++i)
    {
        Object& bar = w.create_object("HealthBar", bars[i]);
        bar.transform().set_local_position({0, 2.6f, 0});
        // Canvas units become world units here: 160 x 0.012 = 1.92, about the width of a car.
        bar.transform().set_local_scale(vec3(0.012f));
        bar.add_component<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
        bar.add_component<RectTransform>()->sizeDelta = {160, 24};
        image(bar, "pill", {0.1f, 0.1f, 0.12f, 0.85f}).imageType = Image::Type::Sliced;
        Image& f = image(rect(w, bar, "Fill", {0.5f, 0.5f}, {0, 0}, {150, 14}), "white",
                         {0.95f, 0.3f, 0.25f, 1});
        f.imageType = Image::Type::Filled;
        // Multiplying by 7 modulo 10 steps through all ten remainders in a mixed order, so
        // neighbouring bars differ. Bar 3 gives 21 % 10 = 1 and a fill of 0.37; the values range
        // from 0.3 to 0.93.
        f.fillAmount = 0.3f + 0.7f * float((i * 7) % 10) / 10.0f;
        elements += 2;
    }
    // Kill feed and enemy markers to make up the count.
    int k = 0;
    // The HUD has 34 elements by now and the health bars 48, so this loop adds the last 118, in
    // rows of four.
    while (elements < 200)
    {
        Object& row = rect(w, canvas, "Feed", {0, 0.5f},
                           {28 + float(k % 4) * 44, 220 - float(k / 4) * 40}, {36, 36});
        image(row, k % 3 == 0 ? "skull" : (k % 3 == 1 ? "star" : "car"), {1, 1, 1, 0.85f});
        ++elements;
        ++k;
    }
    return {boxes, elements};
}

// The iteration count is left to the library, which may call this function several times with
// growing counts. Each call builds its own world, renderer and scene.
void BM_RenderScene2000(benchmark::State& state)
{
    set_log_quiet(true);
    bench::GameServices services;
    World world{services};
    BackendOptions options;
    options.offscreen = true;
    std::string error;
    // Declared after the world it is attached to, so the backend is destroyed first.
    auto backend = WindowBackend::create(options, &error);
    if (!backend || !backend->attach(world))
    {
        state.SkipWithError(("no offscreen renderer: " + error).c_str());
        return;
    }
    auto [boxes, elements] = build_scene(world);
    // One frame is run and drawn before the timing starts, so work that only the first frame needs
    // stays out of the result.
    world.frame(1.0 / 60);
    backend->present(world);
    // Setting the variable to a file path saves a picture of the scene for checking by eye. It is
    // taken outside the timed loop and does not affect the figures.
    if (const char* shot = std::getenv("GW_BENCH_SCREENSHOT"))
        backend->screenshot(world, shot);
    for (auto _ : state)
    {
        world.frame(1.0 / 60);
        backend->present(world);
    }
    // The rate counter divides the number of frames by the measured time, which gives frames per
    // second.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["boxes"] = boxes;
    state.counters["ui"] = elements;
    // These figures are stored as the renderer reports them, not divided by the number of frames.
    state.counters["draws"] = backend->renderer()->stats().draw_calls;
    state.counters["seen"] = backend->renderer()->stats().instances;
    state.counters["casters"] = backend->renderer()->stats().shadow_casters;
}
// Wall-clock time is used because a software renderer may draw on other threads, whose work the
// main thread's CPU time would miss. It is also the time base of the fps counter.
BENCHMARK(BM_RenderScene2000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
