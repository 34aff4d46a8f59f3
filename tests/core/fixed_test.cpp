// Fixed values keep their state hash between writes: every way a value can be written must drop
// it, and a kept hash must be the one a value never hashed before gives.
#include "headless_world.h"
#include "platform/core/load_context.h"
#include "platform/core/state_hash.h"
#include "test_components.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace platform;
using coretest::Tuned;

namespace
{
// A later test swaps the first "0.5" in this text for another number, so that value has to stay in
// it, ahead of any other "0.5".
const char* kScene = R"({"objects": [{"name": "Config", "components": [{"type": "Tuned",
    "steps": [{"count": 2, "times": [0.5, 1]}, {"count": 3}], "weights": [1, 2], "title": "t"}]}]})";

// Puts a copy of the plain value in a new Fixed, so the hash is computed from the value with no
// kept hash involved.
template <class T> uint64_t fresh_hash(const Fixed<T>& v)
{
    return Fixed<T>(*v).state_hash();
}
} // namespace

TEST(Fixed, EveryWriteChangesTheKeptHashToAFreshOne)
{
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(kScene)) << w.all_errors();
    auto* tuned = w.world.find("Config")->get_component<Tuned>();
    ASSERT_TRUE(tuned);
    const TypeInfo& type = type_of<Tuned>();
    // Not part of the world: it only lends its steps to the copy case, so changing it does not
    // touch the world's hash.
    Tuned other;
    other.steps = std::vector<Tuned::Step>{{7, {}}};

    struct Case
    {
        const char* name;
        void (*write)(Tuned& t, Tuned& other, const TypeInfo& type);
    };
    const Case cases[] = {
        {"assignment",
         [](Tuned& t, Tuned&, const TypeInfo&) {
             t.weights = std::vector<float>{3, 4};
         }},
        {"a load through the registry",
         [](Tuned& t, Tuned&, const TypeInfo& type) {
             LoadContext c;
             const FieldInfo* f = type.field("steps");
             ASSERT_TRUE(f->type->load(Json::parse(R"([{"count": 5}])"), f->address(&t), c));
         }},
        {"a copy of another's value",
         [](Tuned& t, Tuned& other, const TypeInfo& type) {
             const FieldInfo* f = type.field("steps");
             f->type->assign(f->address(&t), f->address(&other));
         }},
        {"a move", [](Tuned& t, Tuned&, const TypeInfo&) {
             // The source is hashed before the move so that it has a kept hash to lose. Moving
             // changes the source too, and its old hash must not outlive the text it was made
             // from.
             Fixed<std::string> moved(std::string("moved in"));
             (void)moved.state_hash();
             t.title = std::move(moved);
             EXPECT_EQ(moved.state_hash(), fresh_hash(moved)) << "the moved-from value";
         }}};
    // The cases run in order on one component, so each must write a value that differs from what
    // the cases before it left.
    for (const Case& c : cases)
    {
        // Hashing the world first also leaves kept hashes in the component's fields. A write that
        // failed to drop one would give the same world hash again.
        const uint64_t before = hash_world_state(w.world);
        c.write(*tuned, other, type);
        EXPECT_NE(hash_world_state(w.world), before) << c.name;
        EXPECT_EQ(tuned->steps.state_hash(), fresh_hash(tuned->steps)) << c.name;
        EXPECT_EQ(tuned->weights.state_hash(), fresh_hash(tuned->weights)) << c.name;
        EXPECT_EQ(tuned->title.state_hash(), fresh_hash(tuned->title)) << c.name;
    }
    // The first step's count goes from 2 to 5 by the registry load and to 7 by the copy, which is
    // the last case to write steps.
    EXPECT_EQ(tuned->steps->at(0).count, 7);
}

TEST(Fixed, AValueLoadedDifferentlyHashesDifferentlyFromTheFirstFrame)
{
    HeadlessWorld a, b, c;
    std::string changed = kScene;
    // The first "0.5" is the first time of the first step, so the changed scene differs in one
    // number deep inside a list.
    changed.replace(changed.find("0.5"), 3, "0.6");
    ASSERT_TRUE(a.load_text(kScene) && b.load_text(kScene) && c.load_text(changed));
    EXPECT_EQ(hash_world_state(a.world), hash_world_state(b.world));
    EXPECT_NE(hash_world_state(a.world), hash_world_state(c.world));
}

// One load reports both mistakes, each with its place in the list: count 0 is under the minimum of
// 1, and the second weight, -1, is under 0.
TEST(Fixed, TheLoadChecksLookInsideAFixedList)
{
    HeadlessWorld w;
    EXPECT_FALSE(w.load_text(R"({"objects": [{"name": "Config", "components": [{"type": "Tuned",
        "steps": [{"count": 0}], "weights": [1, -1]}]}]})"));
    const std::string errors = w.all_errors();
    EXPECT_NE(errors.find("Tuned.steps[0].count: value 0 is below the minimum 1"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("Tuned.weights[1]: value -1 is below the minimum 0"), std::string::npos)
        << errors;
}
