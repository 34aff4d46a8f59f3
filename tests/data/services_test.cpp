// Analytics and haptics: what is sent, what is kept for the report, and the switch.
#include "data/support.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/data/analytics.h"
#include "platform/data/haptics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace
{
using nlohmann::json;

// Sends an analytics event from its first physics step and a pulse from the Update of frame 3.
class FrameStamper final : public platform::Component
{
public:
    // Static because the component is created from its registered type, which leaves no place to
    // pass arguments. The test sets both pointers before the first frame and clears them
    // afterwards.
    static inline platform::Analytics* analytics = nullptr;
    static inline platform::Haptics* haptics = nullptr;
    bool sent = false;

private:
    void fixed_update() override
    {
        // exchange returns the old value while setting the flag, so the first step sees false and
        // sends, and later steps see true and skip.
        if (!std::exchange(sent, true))
            analytics->custom_event("step");
    }
    void update() override
    {
        // Frames count from 0, so a run needs at least four of them to reach this pulse.
        if (world().time().frame() == 3)
            haptics->pulse();
    }
};
} // namespace
GW_COMPONENT(FrameStamper) {}

// Stands between two unnamed namespaces on purpose: the function must be visible to the shared
// registration code, while FrameStamper can be named only in this file.
void register_services_test_types()
{
    GW_REGISTER(FrameStamper);
}
namespace
{
using platform::LevelEvent;

// Inside the fixture this name hides platform::Services, so the member below has to spell out its
// namespace.
class Services : public ::testing::Test
{
protected:
    Services() { services.set_data_folder(dir.path() + "/getaway"); }
    // The frame number is set through a free function and outlives the fixture. Resetting it keeps
    // one test's frame from marking the records of the next.
    ~Services() override { platform::set_services_frame(0); }
    test::TempDir dir;
    platform::Services services;
    test::LogCapture log;
};

TEST_F(Services, AnalyticsAppendsJsonLinesAndKeepsEventsForTheReport)
{
    platform::Analytics analytics{services};
    // Each event kind is paired with the number expected for it in the file.
    const std::pair<LevelEvent, int> levels[] = {
        {LevelEvent::Start, 0}, {LevelEvent::Fail, 1}, {LevelEvent::Complete, 2}};
    std::string expected_file;
    json expected = json::array();
    std::uint64_t frame = 10;
    for (auto [kind, code] : levels)
    {
        // Counts up before use, so the three level events carry frames 11, 12 and 13.
        platform::set_services_frame(++frame);
        analytics.level_event(kind, 3);
        // nlohmann's json sorts its keys and dump() adds no spaces, so the file can be compared as
        // text. The first line is {"frame":11,"kind":0,"level":3}.
        json event = {{"frame", frame}, {"kind", code}, {"level", 3}};
        expected.push_back(event);
        expected_file += event.dump() + "\n";
    }
    // The quotes in the name check the escaping. The frame has not moved, so this event carries 13
    // like the one before it.
    analytics.custom_event("heist \"won\"");
    expected.push_back({{"frame", frame}, {"custom", "heist \"won\""}});
    expected_file += expected.back().dump() + "\n";

    EXPECT_EQ(test::slurp(dir.path() + "/getaway/analytics.jsonl"), expected_file);
    EXPECT_EQ(analytics.events_json(), expected);
    ASSERT_EQ(log.info.size(), 4u);
    EXPECT_NE(log.info[1].find("analytics: level fail"), std::string::npos) << log.info[1];
    EXPECT_NE(log.info[3].find("analytics: custom event"), std::string::npos) << log.info[3];
}

TEST_F(Services, AnalyticsRecorderReplacesTheFile)
{
    platform::Analytics analytics{services};
    auto recorder = std::make_unique<platform::AnalyticsRecorder>();
    // Taken before the move, which leaves recorder empty. The pointer stays usable as long as
    // analytics keeps the sink.
    auto* sent = &recorder->events;
    analytics.set_sink(std::move(recorder));
    analytics.level_event(LevelEvent::Complete, 7);
    ASSERT_EQ(sent->size(), 1u);
    EXPECT_EQ((*sent)[0].kind, LevelEvent::Complete);
    EXPECT_EQ((*sent)[0].level, 7);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/getaway/analytics.jsonl"));
}

// The first failure is logged and the second is silent; the success of "c" arms the log again, so
// "d" adds the second line.
TEST_F(Services, AnalyticsDiskFaultIsLoggedOnceUntilItWorksAgain)
{
    platform::Analytics analytics{services};
    test::FaultyFs fs;
    fs.append_error = ENOSPC;
    analytics.custom_event("a");
    analytics.custom_event("b");
    EXPECT_EQ(log.lines.size(), 1u);
    fs.append_error = 0;
    analytics.custom_event("c");
    // A different error from the first, so the text of the second log line proves that it reports
    // the new fault.
    fs.append_error = EIO;
    analytics.custom_event("d");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("analytics.jsonl: Input/output error"), std::string::npos);
    EXPECT_EQ(analytics.events().size(), 4u); // the report still has them all
}

TEST_F(Services, HapticPulsesFollowTheSwitch)
{
    platform::Haptics haptics;
    auto recorder = std::make_unique<platform::HapticsRecorder>();
    auto* played = &recorder->played;
    haptics.set_backend(std::move(recorder));
    platform::set_services_frame(4);
    haptics.pulse();
    // Switching off stops delivery but not the record: the pulse in frame 9 is still reported,
    // with delivered false, and the backend sees one pulse instead of two.
    haptics.set_enabled(false);
    platform::set_services_frame(9);
    haptics.pulse();
    EXPECT_EQ(played->size(), 1u);
    EXPECT_EQ(haptics.report_json(), json::parse(R"({"enabled": false, "pulses": [
        {"frame": 4, "kind": "medium", "delivered": true},
        {"frame": 9, "kind": "medium", "delivered": false}]})"));
}

TEST_F(Services, RecordsCarryTheFrameOfTheWorldTheyHappenIn)
{
    platform::Analytics analytics{services};
    platform::Haptics haptics;
    haptics.set_backend(std::make_unique<platform::HapticsRecorder>());
    FrameStamper::analytics = &analytics;
    FrameStamper::haptics = &haptics;
    {
        // The inner scope destroys the world, and the component in it, before the pointers it uses
        // are cleared.
        platform::World world{services};
        world.create_object("Stamper").add_component(platform::type_of<FrameStamper>());
        for (int i = 0; i < 5; ++i)
            world.frame(1.0 / 60.0); // frame 0 is too short for a 1/50 s physics step
        ASSERT_EQ(analytics.events().size(), 1u);
        // Frame 0 gathers about 0.0167 s, less than the 0.02 s of a step. Frame 1 brings it to
        // about 0.0333 s, so the first step runs there.
        EXPECT_EQ(analytics.events()[0].frame, 1u);
        ASSERT_EQ(haptics.report_json()["pulses"].size(), 1u);
        EXPECT_EQ(haptics.report_json()["pulses"][0]["frame"], 3);
    }
    // Both point to locals of this test and would dangle once it returns.
    FrameStamper::analytics = nullptr;
    FrameStamper::haptics = nullptr;
}

TEST_F(Services, SdlHapticsWithoutAControllerIsALoggedNoOp)
{
    // SDL's controller subsystem is never started here, as in every headless run.
    auto backend = platform::make_sdl_haptics();
    // Both calls report that nothing was played, but the missing controller is logged just once.
    EXPECT_FALSE(backend->play(platform::HapticKind::Medium));
    EXPECT_FALSE(backend->play(platform::HapticKind::Medium));
    ASSERT_EQ(log.info.size(), 1u);
    EXPECT_NE(log.info[0].find("no game controller"), std::string::npos);
}
} // namespace
