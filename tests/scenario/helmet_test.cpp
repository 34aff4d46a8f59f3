// The first bike of the run scene loses its rider to the pistol: head shots wear the helmet down
// until it flies off, the next one kills, and the rider falls off the bike as a ragdoll; then a
// headlight of the wave's car is shot off and flies for its 2 s.
//
// Everything is shot as a player shoots: the finger goes down on the play area and drags the aim
// marker onto the target's screen point, which a survey run (the same input up to that point, so
// the same run) reads from the camera and the target's watched position.
#include "platform/core/math.h"
#include "platform/render/camera_math.h"
#include "scenario/game_run.h"

#include <algorithm>
#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
constexpr const char* kRider = "/EnemyBike(Clone)/Frame/Model/Rider";
constexpr const char* kHead = "/EnemyBike(Clone)/Frame/Model/Rider/Head";
constexpr const char* kLight = "/EnemyCar(Clone)/AnimParent/Model/HeadLightL";
constexpr const char* kCamera = "/Main Camera";
constexpr const char* kMarker = "AimMarker";
constexpr const char* kHud = "TimerText"; // a lift over it fires no FL power
const glm::vec2 kGrip(640, 300);          // where the finger goes down: the open road, no button

bool ends_with(const std::string& path, const std::string& tail)
{
    return path.size() >= tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<int> log_frames(const json& report, const std::string& text)
{
    std::vector<int> out;
    for (const json& l : report["log"])
        if (l["text"] == text)
            out.push_back(l["frame"]);
    return out;
}

// Frames at which the watched `what` of an object whose path ends in `object` changed, in order,
// with the values.
std::vector<std::pair<int, json>> changes(const json& report, const std::string& what,
                                          const std::string& object)
{
    std::vector<std::pair<int, json>> out;
    for (const json& e : report["inspect"])
        if (e["what"] == what && ends_with(e["object"], object))
            out.emplace_back(e["frame"].get<int>(), e["value"]);
    return out;
}

// The watched value in force at `frame`: the latest change at or before it.
json at_frame(const std::vector<std::pair<int, json>>& history, int frame)
{
    json v;
    for (const auto& [f, value] : history)
        if (f <= frame)
            v = value;
    return v;
}

glm::vec3 vec(const json& j)
{
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// What a run shows of `target` from frame `from` on: its screen point each frame, seen through the
// main camera as it stands then, and where the aim marker stands at `from`.
struct Survey
{
    std::map<int, glm::vec2> screen;
    glm::vec2 marker{0};
    glm::vec2 hud{0};
    float drag_gain = 0; // marker pixels per pointer pixel
};

Survey survey(const std::string& name, json steps, const std::string& target, int from, int to)
{
    for (const char* what : {"Transform.position", "Transform.eulerAngles"})
        steps.push_back({{"frame", from}, {"watch", what}, {"object", kCamera}});
    steps.push_back({{"frame", from}, {"inspect", "Camera.fieldOfView"}, {"object", kCamera}});
    steps.push_back({{"frame", from}, {"inspect", "Camera.nearClipPlane"}, {"object", kCamera}});
    steps.push_back({{"frame", from}, {"inspect", "Transform.position"}, {"object", kMarker}});
    steps.push_back({{"frame", from}, {"inspect", "Transform.position"}, {"object", kHud}});
    steps.push_back({{"frame", from}, {"inspect", "PlayerWeaponController.aimMoveSpeed"}});
    steps.push_back({{"frame", from}, {"watch", "Transform.position"}, {"object", target}});
    steps.push_back({{"frame", to}, {"quit", true}});
    scenario::GameRun r =
        scenario::run_game(name, "--scene 2 --seed 5", json{{"steps", steps}}.dump());
    Survey s;
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(r.report["errors"].empty()) << r.report["errors"].dump(1);
    if (r.exit_code != 0 || !r.report["errors"].empty())
        return s;
    const json& rep = r.report;
    s.marker = vec(changes(rep, "Transform.position", kMarker).at(0).second);
    s.hud = vec(changes(rep, "Transform.position", kHud).at(0).second);
    s.drag_gain =
        scenario::inspected(rep, "PlayerWeaponController.aimMoveSpeed").at(0).get<float>() *
        rep["dt"].get<float>();
    platform::CameraPose cam;
    cam.fov_degrees = scenario::inspected(rep, "Camera.fieldOfView").at(0);
    cam.near_plane = scenario::inspected(rep, "Camera.nearClipPlane").at(0);
    const auto cam_at = changes(rep, "Transform.position", kCamera);
    const auto cam_turn = changes(rep, "Transform.eulerAngles", kCamera);
    const auto path = changes(rep, "Transform.position", target);
    for (int f = from; f <= to; ++f)
    {
        const json at = at_frame(path, f);
        if (at.is_null())
            continue;
        cam.position = vec(at_frame(cam_at, f));
        cam.rotation = platform::euler(vec(at_frame(cam_turn, f)));
        s.screen[f] = glm::vec2(platform::world_to_screen(cam, vec(at)));
    }
    return s;
}

// The finger goes down at `from` and drags the marker onto the surveyed target every frame until
// `to`, then lifts over the interface, so that the car keeps its line. Each frame's aim ray starts
// from where the target stood when the last frame ended.
void aim(json& steps, const Survey& s, int from, int to)
{
    glm::vec2 pointer = kGrip, marker = s.marker;
    steps.push_back({{"frame", from}, {"pointer", "down"}, {"x", pointer.x}, {"y", pointer.y}});
    for (int f = from + 1; f <= to; ++f)
    {
        auto seen = s.screen.find(f - 1);
        if (seen == s.screen.end())
            continue;
        pointer += (seen->second - marker) / s.drag_gain;
        marker = seen->second;
        steps.push_back({{"frame", f}, {"pointer", "move"}, {"x", pointer.x}, {"y", pointer.y}});
    }
    steps.push_back({{"frame", to}, {"pointer", "up"}, {"x", s.hud.x}, {"y", s.hud.y}});
}
} // namespace

TEST(HelmetScenario, ThePistolTakesTheFirstRidersHelmetAndLifeThenAHeadLight)
{
    // The opening car is torn apart at once so that the wave with the first bike comes in; the
    // rider (40, helmet 20) is shot once the bike has settled beside its target point, and the
    // wave's car loses its near-side headlight (15) to the pistol's 10 a shot.
    constexpr int kRiderFrom = 200, kRiderTo = 300, kLightFrom = 400, kLightTo = 460, kEnd = 600;
    json steps = json::array({
        {{"frame", 5},
         {"call", "DestructionModuleHandler.RemoveAllParts"},
         {"object", "/EnemyCar(Clone)"}},
        {{"frame", 6}, {"watch", "GameManager.enemyKillCount"}},
        {{"frame", 150}, {"watch", "Transform.parent"}, {"object", kRider}},
        {{"frame", 150}, {"watch", "Rigidbody.isKinematic"}, {"object", kHead}},
        {{"frame", 150}, {"watch", "Transform.parent"}, {"object", kLight}},
    });
    const Survey head = survey("helmet_survey_head", steps, kHead, kRiderFrom, kRiderTo);
    ASSERT_FALSE(head.screen.empty());
    aim(steps, head, kRiderFrom, kRiderTo);
    const Survey light = survey("helmet_survey_light", steps, kLight, kLightFrom, kLightTo);
    ASSERT_FALSE(light.screen.empty());
    steps.push_back({{"frame", kLightFrom}, {"watch", "Transform.position"}, {"object", kLight}});
    aim(steps, light, kLightFrom, kLightTo);
    steps.push_back({{"frame", kEnd}, {"quit", true}});

    scenario::GameRun r =
        scenario::run_game("helmet", "--scene 2 --seed 5", json{{"steps", steps}}.dump());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    // The rider leaves the bike, limp, at the third hit; the two before it wore the helmet down.
    const auto parent = changes(rep, "Transform.parent", "Rider");
    ASSERT_EQ(parent.size(), 2u) << rep["inspect"].dump(1);
    const int death = parent[1].first;
    EXPECT_GT(death, kRiderFrom);
    EXPECT_LE(death, kRiderTo);
    EXPECT_TRUE(parent[1].second.is_null()) << "the rider leaves the bike";
    const auto limp = changes(rep, "Rigidbody.isKinematic", "Rider/Head");
    ASSERT_EQ(limp.size(), 2u);
    EXPECT_EQ(limp[1], std::make_pair(death, json(false)));
    const std::vector<int> helmet = log_frames(rep, "helmet collision");
    ASSERT_EQ(helmet.size(), 2u) << "two hits wear the helmet down";
    EXPECT_LT(helmet[1], death);

    const auto kills = changes(rep, "GameManager.enemyKillCount", "");
    ASSERT_EQ(kills.size(), 2u) << "the opening car, then the bike once";
    EXPECT_EQ(kills[1], std::make_pair(death, json(2)));

    // The headlight breaks off at the second hit, flies, and is gone 2 s of game time later.
    const auto loose = changes(rep, "Transform.parent", "HeadLightL");
    ASSERT_EQ(loose.size(), 2u) << rep["inspect"].dump(1);
    const int broke = loose[1].first;
    EXPECT_TRUE(loose[1].second.is_null());
    EXPECT_GT(broke, kLightFrom);
    EXPECT_LE(broke, kLightTo);
    const auto flight = changes(rep, "Transform.position", "HeadLightL");
    ASSERT_GT(flight.size(), 60u);
    float at_break = 0, top = 0; // highest point attached, and in flight
    for (const auto& [frame, at] : flight)
    {
        float& highest = frame <= broke ? at_break : top;
        highest = std::max(highest, at[1].get<float>());
    }
    EXPECT_GT(top, at_break + 0.1f) << "launched up";
    EXPECT_NEAR(flight.back().first, broke + 120, 1) << "its last frame is 2 s after breaking off";
    EXPECT_EQ(rep["run"]["kills"], 2);
}
