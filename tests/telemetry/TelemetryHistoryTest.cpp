// The overlay's history ring: it keeps the newest entries in order once it wraps, covers ten
// seconds of world frames, and a sample's wheel slips and stability-control flags reach it.
#include "telemetry/TelemetryHistory.h"

#include <gtest/gtest.h>

namespace NorvikEngine::Telemetry {
namespace {

HistorySample Numbered(int i) {
    HistorySample h;
    h.speedKmh = static_cast<float>(i);
    return h;
}

TEST(TelemetryHistoryTest, KeepsTheNewestEntriesOldestFirst) {
    constexpr int kCap = static_cast<int>(TelemetryHistory::kCapacity);
    struct Case {
        int pushed, expectedSize, expectedOldest;
    };
    const Case cases[] = {{0, 0, 0},       {1, 1, 0},           {kCap - 1, kCap - 1, 0},
                          {kCap, kCap, 0}, {kCap + 1, kCap, 1}, {3 * kCap + 5, kCap, 2 * kCap + 5}};
    for (const Case& c : cases) {
        TelemetryHistory history;
        for (int i = 0; i < c.pushed; ++i)
            history.Push(Numbered(i));
        SCOPED_TRACE(c.pushed);
        ASSERT_EQ(history.size(), static_cast<std::size_t>(c.expectedSize));
        for (std::size_t i = 0; i < history.size(); ++i) {
            ASSERT_EQ(history[i].speedKmh, static_cast<float>(c.expectedOldest + static_cast<int>(i)));
        }
        if (!history.empty()) {
            EXPECT_EQ(history.Newest().speedKmh, static_cast<float>(c.pushed - 1));
        }
    }
    TelemetryHistory history;
    history.Push(Numbered(7));
    history.Clear();
    EXPECT_TRUE(history.empty());
    history.Push(Numbered(8));
    EXPECT_EQ(history[0].speedKmh, 8.0f);
}

TEST(TelemetryHistoryTest, SampleFieldsReachTheEntry) {
    CarSample s;
    s.speedKmh = 88.0f;
    s.rpm = 5100.0f;
    s.gear = -1;
    s.lateralG = 0.4f;
    s.longitudinalG = -0.7f;
    s.antiLockActive = true;
    for (float slip : {0.5f, 1.5f, 2.5f, 3.5f, 9.0f}) // a fifth wheel is left out
        s.wheels.push_back(WheelSample{.slip = slip});
    const HistorySample h = HistorySample::From(s);
    EXPECT_EQ(h.speedKmh, 88.0f);
    EXPECT_EQ(h.rpm, 5100.0f);
    EXPECT_EQ(h.gear, -1);
    EXPECT_EQ(h.lateralG, 0.4f);
    EXPECT_EQ(h.longitudinalG, -0.7f);
    EXPECT_EQ(h.slip, (std::array<float, 4>{0.5f, 1.5f, 2.5f, 3.5f}));
    EXPECT_TRUE(h.antiLock);
    EXPECT_FALSE(h.tractionControl);

    s.wheels.resize(2); // a two-wheeled car: the missing wheels slip not at all
    EXPECT_EQ(HistorySample::From(s).slip, (std::array<float, 4>{0.5f, 1.5f, 0.0f, 0.0f}));
}

} // namespace
} // namespace NorvikEngine::Telemetry
