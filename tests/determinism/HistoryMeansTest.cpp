// The one-pass means of the engine's input histories must equal the two separate means bit for
// bit, wherever the ring buffer's head stands and however full it is.
#include <gtest/gtest.h>

#include <cstring>

#include "vehicle/EngineComponent.h"

namespace {

uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(FixedHistory, OnePassMeansMatchSeparateMeansAtEveryFillAndHead) {
    NorvikEngine::FixedHistory<201> history;
    float value = 0.37f;
    for (int pushes = 0; pushes < 700; ++pushes) {
        value = value * 3.7f - static_cast<float>(static_cast<int>(value * 3.7f)); // in [0, 1)
        history.PushFront(value);
        if (history.Size() > 200 && pushes % 3 == 0) {
            history.PopBack(); // sizes 200 and 201 both occur
        }
        for (size_t n : {size_t{0}, size_t{1}, size_t{50}, size_t{200}, size_t{500}}) {
            float newest = -1, all = -1;
            history.MeansOfNewestAndAll(n, newest, all);
            ASSERT_EQ(Bits(newest), Bits(history.MeanOfNewest(n))) << "push " << pushes << ", n " << n;
            ASSERT_EQ(Bits(all), Bits(history.MeanOfNewest(history.Size()))) << "push " << pushes;
        }
    }
}

} // namespace

namespace {

// The running sums must settle each comparison of the two means with the thresholds exactly as
// the float means do, or leave it to them; values sit on, just beside and far from the
// thresholds, with the odd non-finite or oversized entry, through every fill and head position.
struct Sequence {
    const char* name;
    float (*next)(uint32_t& state);
};

float Uniform(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
}

const Sequence kSequences[] = {
    {"uniform", Uniform},
    {"pedal on or off", [](uint32_t& s) { return Uniform(s) < 0.7f ? 1.0f : 0.0f; }},
    {"on the thresholds",
     [](uint32_t& s) {
         const float pick = Uniform(s);
         return pick < 0.4f ? 0.8f : pick < 0.8f ? 0.5f : std::nextafter(0.8f, pick < 0.9f ? 0.0f : 1.0f);
     }},
    {"mean walking across 0.5",
     [](uint32_t& s) { return 0.5f + (Uniform(s) - 0.5f) * 1e-6f + (s & 1u ? 1e-7f : -1e-7f); }},
    {"rare non-finite and large",
     [](uint32_t& s) {
         const float pick = Uniform(s);
         return pick < 0.01f ? NAN : pick < 0.02f ? 1e30f : pick < 0.03f ? -20.0f : Uniform(s);
     }},
};

TEST(FixedHistory, RunningSumsDecideTheThresholdsAsTheFloatMeansDo) {
    for (const Sequence& sequence : kSequences) {
        NorvikEngine::FixedHistory<201, 50> history;
        uint32_t state = 12345u;
        for (int pushes = 0; pushes < 1500; ++pushes) {
            history.PushFront(sequence.next(state));
            if (pushes == 700) {
                history.Clear();
            }
            float recent = 0, all = 0;
            history.MeansOfNewestAndAll(50, recent, all);
            const bool expectedAbove = recent > 0.8f || all > 0.8f;
            const bool expectedBelow = recent < 0.5f && all < 0.5f;
            bool above = false, below = true;
            if (history.TestMeans(0.8f, 0.5f, above, below)) {
                ASSERT_EQ(above, expectedAbove) << sequence.name << ", push " << pushes;
                ASSERT_EQ(below, expectedBelow) << sequence.name << ", push " << pushes;
            } else {
                ASSERT_FALSE(above) << "an undecided test changed its outputs";
                ASSERT_TRUE(below) << "an undecided test changed its outputs";
            }
            if (history.Size() > 200) {
                history.PopBack();
            }
        }
    }
}

TEST(FixedHistory, RunningSumsSettleMeansFarFromTheThresholds) {
    NorvikEngine::FixedHistory<201, 50> history;
    bool above = false, below = true;
    ASSERT_TRUE(history.TestMeans(0.8f, 0.5f, above, below)) << "empty";
    EXPECT_FALSE(above);
    EXPECT_TRUE(below);
    for (int i = 0; i < 300; ++i) {
        history.PushFront(i < 250 ? 0.0f : 1.0f); // newest 50 all 1, the whole queue mostly 0
        if (history.Size() > 200) {
            history.PopBack();
        }
    }
    ASSERT_TRUE(history.TestMeans(0.8f, 0.5f, above, below));
    EXPECT_TRUE(above);
    EXPECT_FALSE(below);
}

} // namespace
