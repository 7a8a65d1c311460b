// The strip chart's placement of samples and values: the newest sample sits on the right edge
// and a chart still filling grows from there, values are clamped into the rectangle, and a value
// that is not finite or a range that is empty lies on the bottom edge.
#include "host/components/UI.h"

#include <gtest/gtest.h>

#include <limits>

namespace NorvikEngine::Host {
namespace {

TEST(LineGraphTest, NewestSampleOnTheRightEdgeAndOlderOnesStepLeft) {
    struct Case {
        std::size_t capacity, count, index;
        float x; // across a 100-pixel chart
    };
    const Case cases[] = {
        {11, 11, 10, 100.0f}, {11, 11, 0, 0.0f}, {11, 11, 5, 50.0f}, // full
        {11, 3, 2, 100.0f},   {11, 3, 0, 80.0f},                     // filling: right-aligned
        {11, 3, 7, 100.0f},                                          // past the newest: the edge
        {1, 1, 0, 100.0f},    {0, 0, 0, 100.0f},                     // no spacing to speak of
    };
    for (const Case& c : cases) {
        LineGraph g;
        g.capacity = c.capacity;
        g.count = c.count;
        EXPECT_FLOAT_EQ(g.SampleX(c.index, 100.0f), c.x)
            << "capacity " << c.capacity << " count " << c.count << " index " << c.index;
    }
}

TEST(LineGraphTest, ValuesMapOntoTheHeightClampedToTheRange) {
    LineGraph g;
    LineGraph::Series s;
    s.minValue = -1.5f;
    s.maxValue = 1.5f;
    const struct {
        float value, height;
    } cases[] = {{0.0f, 40.0f},
                 {1.5f, 80.0f},
                 {-1.5f, 0.0f},
                 {0.75f, 60.0f},
                 {9.0f, 80.0f},
                 {-9.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(g.ValueY(s, c.value, 80.0f), c.height) << c.value;
    s.maxValue = s.minValue;
    EXPECT_FLOAT_EQ(g.ValueY(s, 1.0f, 80.0f), 0.0f) << "an empty range";
}

} // namespace
} // namespace NorvikEngine::Host
