// The validation build's checks: an assertion with a message, and the finite check of every node
// after each step, which names the body, the node and the step. Release builds compile both out.
#include <limits>
#include <string>

#include "app/ThreadPool.h"
#include "app/Validation.h"
#include "norvik_fixtures/SoftBodyTestSupport.h"

namespace SoftBodyTest {
namespace {

TEST(Validation, AssertionsAreEvaluatedOnlyInValidationBuilds) {
    int evaluated = 0;
    NORVIK_ASSERT((++evaluated, true), "never fails");
    EXPECT_EQ(evaluated, NORVIK_VALIDATING ? 1 : 0);
}

#if NORVIK_VALIDATING

TEST(Validation, AFailedAssertionAbortsWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(NORVIK_ASSERT(1 + 1 == 3, "the reason is " + std::to_string(7)), "the reason is 7");
}

// Two clean jobs of 33 steps would follow; a NaN put into node 2 between them.
void StepABodyThatTurnsNaN() {
    App::CreateThreadPool();
    App::CreateApplication();
    SB_Config c;
    c.Nodes = {Node(0, 1, 0), Node(1, 1, 0), Node(0, 2, 0)};
    c.Edges = {Edge(0, 1), Edge(1, 2), Edge(2, 0)};
    BodyRig rig(c);
    rig.object->id = 5;
    App::GetApp()->RegisterObject(rig.object);
    App::StartApplication();
    App::UpdateApplication(0.0165f);
    rig.node(2).velocity.y = std::numeric_limits<float>::quiet_NaN();
    App::FinishUpdateApplication(0.0165f);
    App::UpdateApplication(0.0165f);
}

TEST(Validation, ANonFiniteNodeAfterAStepNamesTheBodyTheNodeAndTheStep) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(StepABodyThatTurnsNaN(), "object 5, node 2, after step 33");
}

#endif

} // namespace
} // namespace SoftBodyTest
