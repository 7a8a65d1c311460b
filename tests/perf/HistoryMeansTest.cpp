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
