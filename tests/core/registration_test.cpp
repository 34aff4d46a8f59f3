// Types register only when a world-builder asks: twice is harmless, and each way of forgetting a
// registration stops loudly with what to add, instead of a silent load of nothing.
#include "headless_world.h"
#include "test_components.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{
struct Inner
{
    using gw_record_tag = void;
    int n = 0;
};
class HoldsInner final : public Component
{
public:
    std::vector<Inner> inners;
};
// Set up by GW_COMPONENT but registered only through register_never_listed, which the death test
// does not call.
class NeverListed final : public Component
{
};
} // namespace

GW_RECORD(Inner)
{
    GW_FIELD(n);
}
GW_COMPONENT(HoldsInner)
{
    GW_FIELD(inners);
}
GW_COMPONENT(NeverListed) {}

// Outside the unnamed namespace, where GW_COMPONENT put the registrations.
static void register_holder()
{
    GW_REGISTER(HoldsInner);
}
static void register_inner()
{
    GW_REGISTER(Inner);
}
static void register_never_listed()
{
    GW_REGISTER(NeverListed);
}

TEST(Registration, RegisteringAgainKeepsTheOneTypeAndItsIndex)
{
    const size_t count = all_types().size();
    const TypeInfo* plain = find_type("Plain");
    ASSERT_NE(plain, nullptr);
    // Plain was found above, so these types are registered already and this call is the repeat.
    // The count, the address and what type_of gives must all stay as they were.
    coretest::register_test_components();
    EXPECT_EQ(all_types().size(), count);
    EXPECT_EQ(find_type("Plain"), plain);
    EXPECT_EQ(&type_of<coretest::Plain>(), plain);
}

TEST(RegistrationDeathTest, ForgottenRegistrationsStopWithWhatToAdd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Registers the holder without its record, so the component type is known and the load stops
    // at Inner. It stands outside EXPECT_DEATH, but the child process runs the test from its top
    // and so registers it too.
    register_holder();
    EXPECT_DEATH(
        {
            HeadlessWorld w;
            w.load_text(
                R"({"objects": [{"components": [{"type": "HoldsInner", "inners": [{"n": 1}]}]}]})");
        },
        "record type .*Inner.* is not registered: its room's register_<room>_types\\(\\) lacks "
        "GW_REGISTER");
    // The second way round uses no scene text: adding the component from code must stop with the
    // same advice.
    EXPECT_DEATH(
        {
            HeadlessWorld w;
            w.world.create_object("A").add_component<NeverListed>();
        },
        "NeverListed.* is not registered: its room's register_<room>_types\\(\\) lacks "
        "GW_REGISTER");
}

TEST(Registration, ARecordListedAfterItsHolderStillLoadsInsideIt)
{
    // The holder goes first, although its field is a list of a record type that is not registered
    // yet. Only a load needs both, so the order of the two calls must not matter.
    register_holder();
    register_inner();
    register_never_listed();
    HeadlessWorld w;
    ASSERT_TRUE(w.load_text(R"({"objects": [{"name": "H", "components": [
        {"type": "HoldsInner", "inners": [{"n": 4}, {"n": 5}]}]}]})"))
        << w.all_errors();
    const HoldsInner* h = w.world.find("H")->get_component<HoldsInner>();
    ASSERT_EQ(h->inners.size(), 2u);
    EXPECT_EQ(h->inners[1].n, 5);
    EXPECT_NE(find_record("Inner"), nullptr);
}
