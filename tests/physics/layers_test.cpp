/*
 * Parses small JSON projects into LayerSettings and asks them for layer numbers and pair answers.
 * A name's position in the layers array is its number, and a matrix row lists what its layer may
 * touch; a pair is refused as soon as the row of either side omits the other. Faulty texts are
 * loaded over settings that already hold a name, which must survive the failure.
 */
#include "platform/physics/layers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using platform::LayerSettings;

TEST(LayerSettings, RowsLeaveOutPairsSymmetrically)
{
    auto project = nlohmann::json::parse(R"({
        "layers": ["Default", "TransparentFX", "", "", "", "", "", "", "Player", "Enemy", "Bullet"],
        "layerCollisionMatrix": {"Bullet": ["Default", "Enemy"], "Enemy": ["Default", "Player", "Bullet"]}
    })");
    LayerSettings s;
    std::string error;
    ASSERT_TRUE(LayerSettings::load(project, s, error)) << error;
    EXPECT_EQ(s.layer_of("Enemy"), 9);
    // Slots 2 to 7 are blank here, yet a blank name must not resolve to one of them.
    EXPECT_EQ(s.layer_of(""), -1);
    EXPECT_TRUE(s.collide(10, 9));
    EXPECT_FALSE(s.collide(8, 10)); // Player is missing from the Bullet row
    EXPECT_FALSE(s.collide(10, 8));
    EXPECT_FALSE(s.collide(9, 9)); // Enemy leaves itself out
    EXPECT_TRUE(s.collide(8, 8));  // no row: touches everything the other rows allow
    EXPECT_TRUE(s.collide(31, 0));
}

TEST(LayerSettings, FaultsNameTheEntryAndKeepTheOldSettings)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"layers": "Default"})", "layers"},
        {R"({"layers": ["Default", 3]})", "layers[1]"},
        {R"({"layers": ["Default", "A", "A"]})", "layers[2]: \"A\" is used twice"},
        {R"({"layerCollisionMatrix": {"Ghost": []}})", "layerCollisionMatrix.Ghost: unknown layer"},
        {R"({"layers": ["Default", "A"], "layerCollisionMatrix": {"A": ["B"]}})",
         "layerCollisionMatrix.A: unknown layer \"B\""},
        {R"({"layerCollisionMatrix": {"Default": "all"}})", "layerCollisionMatrix.Default"},
    };
    for (auto [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        LayerSettings s;
        s.set_name(5, "Kept");
        std::string error;
        EXPECT_FALSE(LayerSettings::load(nlohmann::json::parse(text), s, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(s.layer_of("Kept"), 5);
    }
}
