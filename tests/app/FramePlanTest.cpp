// Which objects of a frame must share the per-step barriers: those whose reach boxes touch.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/FramePlan.h"

namespace {

using App::ContactReach;
using NorvikEngine::float3;

ContactReach Box(float3 min, float3 max) {
    return {min, max, true};
}

struct PlanCase {
    const char* name;
    std::vector<ContactReach> reaches;
    std::vector<uint8_t> shared;
};

TEST(FramePlan, MarksEveryReachThatTouchesAnother) {
    const float inf = std::numeric_limits<float>::infinity();
    const ContactReach none{{0, 0, 0}, {1, 1, 1}, false};
    const PlanCase cases[] = {
        {"one body", {Box({0, 0, 0}, {1, 1, 1})}, {0}},
        {"apart along x", {Box({0, 0, 0}, {1, 1, 1}), Box({1.01f, 0, 0}, {2, 1, 1})}, {0, 0}},
        {"touching on a face", {Box({0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {2, 1, 1})}, {1, 1}},
        // Overlap along x alone is not enough: the sweep must still test y and z.
        {"x overlaps, y apart", {Box({0, 0, 0}, {1, 1, 1}), Box({0.5f, 2, 0}, {2, 3, 1})}, {0, 0}},
        {"x overlaps, z apart", {Box({0, 0, 0}, {1, 1, 1}), Box({0.5f, 0, -3}, {2, 1, -2})}, {0, 0}},
        // A long box reaches past a short one that starts after it.
        {"chain in unsorted order",
         {Box({5, 0, 0}, {6, 1, 1}), Box({0, 0, 0}, {10, 1, 1}), Box({20, 0, 0}, {21, 1, 1})},
         {1, 1, 0}},
        {"inside another", {Box({0, 0, 0}, {4, 4, 4}), Box({1, 1, 1}, {2, 2, 2})}, {1, 1}},
        {"no part in contact", {none, Box({0, 0, 0}, {1, 1, 1})}, {0, 0}},
        {"unbounded reach", {Box(float3(-inf), float3(inf)), Box({100, 0, 0}, {101, 1, 1}), none}, {1, 1, 0}},
    };
    std::vector<int32_t> order;
    std::vector<uint8_t> shared;
    for (const PlanCase& c : cases) {
        App::MarkSharedReaches(c.reaches, order, shared);
        EXPECT_EQ(shared, c.shared) << c.name;
    }
}

} // namespace
