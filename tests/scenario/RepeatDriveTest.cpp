// The same drive twice in one process, as a player who goes back to the garage and starts the
// track again: nothing of the first level (the world driver's statics, the car inputs, the
// engine's pool, the frame time of the level's first frame) may change how the second one drives,
// so the car follows the same path bit for bit.
#include "norvik_fixtures/DrivingFixture.h"

#include <cstring>

namespace NorvikEngine::Shell::Testing {
namespace {

TEST_F(DrivingTest, ATrackStartedAgainInTheSameProcessDrivesTheSame) {
    const auto drive = [this] {
        Host::HostApp::Shutdown(); // the level before, if any, and its car
        body = nullptr;
        probe.reset();
        Open("proving_ground", 0);
        std::vector<std::vector<norvik_float3>> poses{body->PublishedPositions()};
        for (int i = 0; i < 240; ++i) {
            Step(0.7f, (i / 60) % 2 == 0 ? 0.6f : -0.6f); // a slalom rolls the body both ways
            poses.push_back(body->PublishedPositions());
        }
        return poses;
    };
    const auto first = drive();
    const auto again = drive();
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t f = 0; f < first.size(); ++f) {
        ASSERT_EQ(first[f].size(), again[f].size());
        ASSERT_EQ(std::memcmp(first[f].data(), again[f].data(), first[f].size() * sizeof(norvik_float3)), 0)
            << "the second drive leaves the first's path at world frame " << f + 1;
    }
}

} // namespace
} // namespace NorvikEngine::Shell::Testing
