// The telemetry CSV is written line by line as frames end (nothing held back until the end), a
// frame with records gives one line per record carrying the frame's values, and a column that
// appears after the header cannot shift the fields of later lines.
#include "HostTestSupport.h"

#include <sstream>

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;

namespace {

class TelemetryTest : public HostTest {
protected:
    void TearDown() override {
        Telemetry::SetFrameSource({});
        HostTest::TearDown();
    }
};

TEST_F(TelemetryTest, LinesAreWrittenAsFramesEndOnePerRecord) {
    SceneManager::CreateEmptyScene();
    std::ostringstream out;
    Telemetry::Open(&out);
    Telemetry::Declare({"car", "speed"});
    int cars = 0;
    Telemetry::SetFrameSource([&] {
        for (int c = 0; c < cars; ++c) {
            Telemetry::AddRecord();
            Telemetry::SetInRecord("car", c);
            Telemetry::SetInRecord("speed", 10.0 * (c + 1));
        }
    });
    Telemetry::Set("gauge", 0.5);
    Frame(0.25f);
    EXPECT_EQ(out.str(), "frame,time,unscaled_dt,time_scale,car,speed,gauge\n1,0.25,0.25,1,,,0.5\n");
    cars = 2;
    Telemetry::Set("late", 1.0); // after the header: left out, the fields stay in place
    Frame(0.25f);
    EXPECT_EQ(out.str().substr(out.str().find("0.5\n") + 4), "2,0.5,0.25,1,0,10,\n2,0.5,0.25,1,1,20,\n");
    Telemetry::Close();
}

} // namespace
