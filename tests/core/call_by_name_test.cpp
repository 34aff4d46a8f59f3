// Operations called by name when several share that name: the call takes the one whose
// parameters fit the arguments, from scripts, buttons and delayed calls alike.
#include "headless_world.h"
#include "platform/app/script.h"
#include "test_components.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using platform::Value;
using platform::vec3;

TEST(CallByName, OverloadsPickTheOneWhoseParametersFit)
{
    HeadlessWorld w;
    auto* r = w.world.create_object("O").add_component<coretest::Recorder>();
    const platform::TypeInfo& type = r->type();
    ASSERT_EQ(type.op("Push", 1)->arity, 1);
    ASSERT_EQ(type.op("Push", 2)->arity, 2);
    EXPECT_EQ(type.op("Push", 3), nullptr);
    const Value two[] = {Value(4), Value(vec3(0, 1, 0))};
    EXPECT_EQ(type.op("Push", two), type.op("Push", 2));
    const Value wrong[] = {Value(4), Value(std::string("up"))};
    EXPECT_EQ(type.op("Push", wrong), nullptr);

    std::string error;
    ASSERT_TRUE(platform::call_by_name(w.world, "Recorder.Push", "O", 3, error)) << error;
    EXPECT_EQ(r->counter, 3);
    ASSERT_TRUE(platform::call_by_name(w.world, "Recorder.Push", "O",
                                       nlohmann::json::parse("[2, [1, 0, 0]]"), error))
        << error;
    EXPECT_EQ(r->counter, 5);
    EXPECT_EQ(r->pushed, vec3(1, 0, 0));

    // Arguments that no overload takes are refused and call nothing.
    for (const char* args : {R"([1, "x"])", R"([1, [0, 0, 1], 2])", R"("x")"})
    {
        SCOPED_TRACE(args);
        error.clear();
        EXPECT_FALSE(platform::call_by_name(w.world, "Recorder.Push", "O",
                                            nlohmann::json::parse(args), error));
        EXPECT_NE(error.find("argument"), std::string::npos) << error;
        EXPECT_EQ(r->counter, 5);
    }
}
