// The first bike of the run scene loses its rider: head hits wear the helmet down until it flies
// off, the next one kills, and the rider falls off the bike as a ragdoll; then a headlight of the
// wave's car is shot off and flies for its 2 s. The hits go in by name through the limb's and the
// piece's own entry points, as the projectiles deliver them.
#include "scenario/game_run.h"

#include <algorithm>
#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
constexpr const char* kRider = "/EnemyBike(Clone)/Frame/Model/Rider";

int first_log(const json& report, const std::string& text)
{
    for (const json& l : report["log"])
        if (l["text"] == text)
            return l["frame"];
    return -1;
}

int count_log(const json& report, const std::string& text)
{
    int n = 0;
    for (const json& l : report["log"])
        n += l["text"] == text;
    return n;
}

// Frames at which the watched `what` of an object whose path ends in `object` changed, in order,
// with the values.
std::vector<std::pair<int, json>> changes(const json& report, const std::string& what,
                                          const std::string& object)
{
    std::vector<std::pair<int, json>> out;
    for (const json& e : report["inspect"])
    {
        const std::string path = e["object"];
        if (e["what"] == what && path.size() >= object.size() &&
            path.compare(path.size() - object.size(), object.size(), object) == 0)
            out.emplace_back(e["frame"].get<int>(), e["value"]);
    }
    return out;
}
} // namespace

TEST(HelmetScenario, TheFirstRiderLosesHelmetAndLifeThenAHeadLightFliesOff)
{
    // The opening car is torn apart at once so that the wave with the first bike comes in; the
    // rider (40, helmet 20) takes head hits of the pistol's 10 once the wave has settled.
    const std::string head = std::string(kRider) + "/Head";
    const std::string hit = R"js(, "call": "RagdollPartsCollision.Damage", "object": ")js" + head +
                            R"js(", "arg": [10, false, false]})js";
    const std::string light = "/EnemyCar(Clone)/AnimParent/Model/HeadLightR";
    const std::string shot = R"js(, "call": "CarPartsDamageHandler.DamagePart", "object": ")js" +
                             light + R"js(", "arg": 10})js";
    const std::string script = R"js({"steps": [
        {"frame": 5, "call": "DestructionModuleHandler.RemoveAllParts", "object": "/EnemyCar(Clone)"},
        {"frame": 6, "watch": "GameManager.enemyKillCount"},
        {"frame": 150, "watch": "Transform.parent", "object": ")js" +
                               std::string(kRider) + R"js("},
        {"frame": 150, "watch": "Rigidbody.isKinematic", "object": ")js" +
                               head + R"js("},
        {"frame": 150, "watch": "Transform.parent", "object": ")js" +
                               light + R"js("},
        {"frame": 200)js" + hit +
                               R"js(, {"frame": 221)js" + hit + R"js(, {"frame": 242)js" + hit +
                               R"js(,
        {"frame": 300, "watch": "Transform.position", "object": ")js" +
                               light + R"js("},
        {"frame": 300)js" + shot +
                               R"js(, {"frame": 321)js" + shot +
                               R"js(,
        {"frame": 460, "quit": true}]})js";
    scenario::GameRun r = scenario::run_game("helmet", "--scene 2 --seed 5", script);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const json& rep = r.report;
    EXPECT_TRUE(rep["errors"].empty()) << rep["errors"].dump(1);

    EXPECT_EQ(count_log(rep, "helmet collision"), 2) << "two hits wear the helmet down";
    EXPECT_EQ(first_log(rep, "helmet collision"), 200);

    const auto parent = changes(rep, "Transform.parent", "Rider");
    ASSERT_EQ(parent.size(), 2u) << rep["inspect"].dump(1);
    EXPECT_EQ(parent[1].first, 242) << "the third hit, on a bare head, kills";
    EXPECT_TRUE(parent[1].second.is_null()) << "the rider leaves the bike";
    const auto limp = changes(rep, "Rigidbody.isKinematic", "Rider/Head");
    ASSERT_EQ(limp.size(), 2u);
    EXPECT_EQ(limp[1], std::make_pair(242, json(false)));

    const auto kills = changes(rep, "GameManager.enemyKillCount", "");
    ASSERT_EQ(kills.size(), 2u) << "the opening car, then the bike once";
    EXPECT_EQ(kills[1], std::make_pair(242, json(2)));

    // The headlight (15) breaks off at the second hit, flies, and is gone 2 s of game time later.
    const auto loose = changes(rep, "Transform.parent", "HeadLightR");
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[1], std::make_pair(321, json(nullptr)));
    const auto flight = changes(rep, "Transform.position", "HeadLightR");
    ASSERT_GT(flight.size(), 100u);
    float at_break = 0, top = 0; // highest point attached, and in flight
    for (const auto& [frame, at] : flight)
    {
        float& highest = frame <= 321 ? at_break : top;
        highest = std::max(highest, at[1].get<float>());
    }
    EXPECT_GT(top, at_break + 0.1f) << "launched up";
    EXPECT_NEAR(flight.back().first, 321 + 120, 1) << "its last frame is 2 s after breaking off";
    EXPECT_EQ(rep["run"]["kills"], 2);
}
