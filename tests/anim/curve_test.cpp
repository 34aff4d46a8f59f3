/*
 * Checks that keyframed curves and color gradients give hand-computed values, hold their ends
 * outside the keys and survive a round trip through JSON. The evaluation tests build an object in
 * code and sample it. The loading tests parse a text, dump the result, load the dump into a second
 * object and compare the two. They end in a shared helper that feeds bad texts to a loader and
 * looks for a part of the error.
 */
#include "platform/anim/curve.h"
#include "platform/anim/gradient.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
using namespace platform;

// Each bad text fails to load with a message containing its expected part.
template <class T, class Load>
void expect_faults(Load load, std::initializer_list<std::pair<const char*, const char*>> bad)
{
    // The texts must be well-formed JSON: parse throws on a syntax error before the loader is
    // called. Only their content is wrong.
    for (auto [text, message] : bad)
    {
        SCOPED_TRACE(text);
        // Fresh for each text, so that a message left by one case cannot satisfy the next.
        T value;
        std::string error;
        EXPECT_FALSE(load(nlohmann::json::parse(text), value, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// Keys list time, value, in tangent and out tangent. Tangents are slopes, so the formula
// multiplies them by the segment's length: the out slope of 1 counts double in the first segment,
// which is 2 long.
TEST(AnimationCurve, HermiteValuesAtAndBetweenKeys)
{
    // Keys (0, 0, out 1), (2, 4, in 0, out -2), (3, 1, in 0).
    AnimationCurve c({{0, 0, 0, 1}, {2, 4, 0, -2}, {3, 1, 0, 0}});
    // Hand-computed: segment 1 at s = 0.5 (t = 1): h00 = 0.5, h10 = 0.125, h01 = 0.5,
    // h11 = -0.125; value = 0.5*0 + 0.125*2*1 + 0.5*4 + -0.125*2*0 = 2.25.
    // At t = 0.5 (s = 0.25): h10 = 0.140625, h01 = 0.15625 -> 0.28125 + 0.625 = 0.90625.
    // Segment 2 at t = 2.5 (s = 0.5, dt = 1): 0.5*4 + 0.125*(-2) + 0.5*1 = 2.25.
    constexpr std::pair<float, float> cases[] = {
        {0, 0}, {0.5f, 0.90625f}, {1, 2.25f}, {2, 4}, {2.5f, 2.25f}, {3, 1},
    };
    for (auto [t, v] : cases)
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(c.evaluate(t), v, 1e-5f);
    }
}

// The slopes of 5 at the outer ends would show if the curve ran on along them: time -10 would give
// 3 - 11 * 5 = -52 instead of 3.
TEST(AnimationCurve, HoldsEndValuesOutsideTheKeys)
{
    AnimationCurve c({{1, 3, 5, 5}, {2, 7, 5, 5}});
    EXPECT_EQ(c.evaluate(-10), 3);
    EXPECT_EQ(c.evaluate(0.999f), 3);
    EXPECT_EQ(c.evaluate(2.001f), 7);
    EXPECT_EQ(c.evaluate(1e9f), 7);
    // NaN fails every ordered comparison with a key time, so its result is pinned here: the first
    // key's value.
    EXPECT_EQ(c.evaluate(NAN), 3);
    EXPECT_EQ(AnimationCurve().evaluate(1), 0);
    EXPECT_EQ(AnimationCurve::constant(4).evaluate(-1), 4);
}

// An infinite out tangent holds the left value until the next key's exact time. Put through the
// Hermite formula it would give infinity or NaN.
TEST(AnimationCurve, InfiniteTangentMakesAStep)
{
    AnimationCurve c({{0, 1, 0, INFINITY}, {1, 5, 0, 0}});
    EXPECT_EQ(c.evaluate(0.99f), 1);
    EXPECT_EQ(c.evaluate(1), 5);
}

// One array mixes the three key forms: a pair, an object with named fields, and four numbers with
// both tangents. Infinity is a string because JSON has no number for it.
TEST(AnimationCurve, LoadsDataFormsAndNamesFaults)
{
    AnimationCurve c;
    std::string error;
    auto j = nlohmann::json::parse(R"([[0, 0], {"time": 1, "value": 2, "inTangent": 0,
        "outTangent": "inf"}, [2, 1, 0, 0]])");
    ASSERT_TRUE(load_curve(j, c, error)) << error;
    EXPECT_EQ(c.keys().size(), 3u);
    EXPECT_TRUE(std::isinf(c.keys()[1].out_tangent));
    nlohmann::json back;
    dump_curve(c, back);
    AnimationCurve again;
    ASSERT_TRUE(load_curve(back, again, error)) << error;
    EXPECT_EQ(again, c);

    // Faults name the key by its index from 0. Two keys at time 0 blame keys[1], since times must
    // rise.
    expect_faults<AnimationCurve>(load_curve,
                                  {
                                      {R"([[0, 0], [0, 1]])", "keys[1]: time"},
                                      {R"([[0, 0], [1]])", "keys[1]"},
                                      {R"([{"time": 0, "valu": 1}])", "unknown key field \"valu\""},
                                      {R"([[0, "x"]])", "keys[0]: value"},
                                      {R"("steep")", "a curve is"},
                                  });
}

TEST(Gradient, SamplingIsClampedToZeroOne)
{
    Gradient g({{0.25f, 1, 0, 0}, {0.75f, 0, 0, 1}}, {{0, 0}, {1, 1}});
    struct Case
    {
        float t;
        Color c;
    };
    const Case cases[] = {
        {-5, {1, 0, 0, 0}},        {0, {1, 0, 0, 0}},
        {0.25f, {1, 0, 0, 0.25f}}, {0.5f, {0.5f, 0, 0.5f, 0.5f}},
        {1, {0, 0, 1, 1}},         {7, {0, 0, 1, 1}},
        {NAN, {1, 0, 0, 0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.t);
        Color c = g.evaluate(k.t);
        EXPECT_NEAR(c.r, k.c.r, 1e-6f);
        EXPECT_NEAR(c.g, k.c.g, 1e-6f);
        EXPECT_NEAR(c.b, k.c.b, 1e-6f);
        EXPECT_NEAR(c.a, k.c.a, 1e-6f);
    }
    EXPECT_EQ(Gradient().evaluate(0.5f), (Color{1, 1, 1, 1}));
}

TEST(Gradient, FixedModeHoldsEachKeyUpToItsTime)
{
    Gradient g({{0.3f, 1, 0, 0}, {0.6f, 0, 1, 0}, {1, 0, 0, 1}}, {{0.5f, 0.2f}, {1, 0.8f}},
               GradientMode::Fixed);
    EXPECT_EQ(g.evaluate(0.1f).r, 1);
    EXPECT_EQ(g.evaluate(0.3f).r, 1);
    EXPECT_EQ(g.evaluate(0.31f).g, 1);
    EXPECT_EQ(g.evaluate(0.6f).g, 1);
    EXPECT_EQ(g.evaluate(0.61f).b, 1);
    EXPECT_FLOAT_EQ(g.evaluate(0.5f).a, 0.2f);
    EXPECT_FLOAT_EQ(g.evaluate(0.51f).a, 0.8f);
}

TEST(Gradient, LoadsAndNamesFaults)
{
    Gradient g;
    std::string error;
    auto j = nlohmann::json::parse(
        R"({"mode": "Fixed", "colorKeys": [[0, "#ff0000"], [1, [0, 0, 1]]], "alphaKeys": [[0.5, 0.5]]})");
    ASSERT_TRUE(load_gradient(j, g, error)) << error;
    EXPECT_EQ(g.mode(), GradientMode::Fixed);
    EXPECT_EQ(g.evaluate(0).r, 1);
    // 0.9 lies past the key at 0, so fixed mode takes the next one, blue.
    EXPECT_EQ(g.evaluate(0.9f).b, 1);
    nlohmann::json back;
    dump_gradient(g, back);
    Gradient again;
    ASSERT_TRUE(load_gradient(back, again, error)) << error;
    EXPECT_EQ(again, g);

    // Key times must lie in 0 to 1 and may not go back: 1.5 fails at index 0, and 0.2 after 0.5
    // fails at index 1.
    expect_faults<Gradient>(
        load_gradient,
        {
            {R"({"mode": "Smooth"})", "mode"},
            {R"({"colorKeys": [[1.5, "#ffffff"]]})", "colorKeys[0]: time"},
            {R"({"colorKeys": [[0.5, "#ffffff"], [0.2, "#000000"]]})", "colorKeys[1]"},
            {R"({"alphaKeys": [[0.5, "opaque"]]})", "alphaKeys[0]: bad value"},
            {R"({"colourKeys": []})", "unknown gradient field \"colourKeys\""},
        });
}
} // namespace
