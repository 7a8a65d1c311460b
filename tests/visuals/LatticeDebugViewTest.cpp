// The lattice view's edge colours: the strain of an edge shows as red (stretched) or blue
// (compressed), growing from the rest grey to full colour at 5 %.
#include "visuals/LatticeDebugView.h"

#include <gtest/gtest.h>

using NorvikEngine::Visuals::LatticeDebugView;

namespace {

TEST(LatticeDebugView, StrainColoursRedWhenStretchedBlueWhenCompressed) {
    const struct {
        float length, rest;
        bool red, blue; ///< which hue dominates clearly
    } cases[] = {
        {1.0f, 1.0f, false, false}, {1.05f, 1.0f, true, false}, {1.5f, 1.0f, true, false},
        {0.95f, 1.0f, false, true}, {0.2f, 1.0f, false, true},  {1.005f, 1.0f, false, false},
        {1.0f, 0.0f, false, false}, // a zero-length edge has no strain
    };
    for (const auto& c : cases) {
        const auto colour = LatticeDebugView::StrainColour(c.length, c.rest);
        SCOPED_TRACE(testing::Message() << c.length << " / " << c.rest);
        EXPECT_EQ(colour.r > colour.b + 0.5f, c.red);
        EXPECT_EQ(colour.b > colour.r + 0.5f, c.blue);
    }
    // Half way to full strain is half way in colour.
    const auto half = LatticeDebugView::StrainColour(1.025f, 1.0f);
    EXPECT_NEAR(half.r, 0.8f, 0.01f);
}

} // namespace
