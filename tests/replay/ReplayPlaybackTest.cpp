// The instant replay on a real track: every recorded frame comes back exactly, leaving the replay
// resumes the drive as if it had never been opened, and a saved replay reopened by the game writes
// the live run's telemetry lines byte for byte; a damaged file is refused with a message.
#include "norvik_fixtures/CountingAllocator.h"
#include "norvik_fixtures/DrivingFixture.h"

#include "replay/ReplayDirector.h"

#include "shell/MainMenu.h"

#include "telemetry/CarTelemetry.h"

#include <sstream>

namespace NorvikEngine::Replay {
namespace {

using Host::Vector3;

class ReplayTest : public Shell::Testing::DrivingTest {
protected:
    ReplayTest() { RegisterComponents(); }
    static constexpr float kThrottle = 1.0f, kSteer = 0.3f;

    ReplayDirector& Director() {
        auto* d = Host::SceneManager::FindObjectOfType<ReplayDirector>();
        EXPECT_NE(d, nullptr) << "the HUD added no replay";
        return *d;
    }
    /// Every car's soft body, in the world's order (the replay's car order).
    static std::vector<const Bridge::SoftBodyComponent*> Bodies() {
        std::vector<const Bridge::SoftBodyComponent*> bodies;
        for (const Bridge::FObject* o : Bridge::FWorld::instance()->_objects)
            if (auto probe = Telemetry::CarProbe::Find(*o))
                bodies.push_back(&probe->body());
        return bodies;
    }
    /// Where two sets of poses first differ ("" when equal): compact enough to read in a failure.
    static std::string FirstDifference(const std::vector<std::vector<Vector3>>& a,
                                       const std::vector<std::vector<Vector3>>& b) {
        if (a.size() != b.size())
            return "car counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        for (std::size_t c = 0; c < a.size(); ++c)
            for (std::size_t k = 0; k < std::min(a[c].size(), b[c].size()); ++k)
                if (!(a[c][k] == b[c][k])) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "car %zu node %zu: (%.9g %.9g %.9g) and (%.9g %.9g %.9g)", c, k, a[c][k].x,
                                  a[c][k].y, a[c][k].z, b[c][k].x, b[c][k].y, b[c][k].z);
                    return text;
                }
        return "";
    }
    static std::vector<std::vector<Vector3>> Poses() {
        std::vector<std::vector<Vector3>> poses;
        for (const auto* b : Bodies())
            poses.push_back(b->NodePositions());
        return poses;
    }
    /// A key pressed for one frame while the driving keys stay held.
    void Press(Host::KeyCode key) {
        Host::Input::FeedKey(key, true);
        Step(kThrottle, kSteer);
        Host::Input::FeedKey(key, false);
    }
    /// The shown pose of every car equals frame `i` of `ring`, bit for bit.
    static void ExpectShows(const ReplayRing& ring, int i) {
        const auto bodies = Bodies();
        ASSERT_EQ(bodies.size(), ring.cars().size());
        for (std::size_t c = 0; c < bodies.size(); ++c) {
            const auto recorded = ring.nodes(i, c);
            const auto& shown = bodies[c]->NodePositions();
            ASSERT_EQ(shown.size(), recorded.size());
            for (std::size_t k = 0; k < shown.size(); ++k)
                ASSERT_TRUE(shown[k].x == recorded[k].x && shown[k].y == recorded[k].y &&
                            shown[k].z == recorded[k].z)
                    << "frame " << i << ", car " << c << ", node " << k;
        }
    }
};

TEST_F(ReplayTest, PlaybackShowsEveryRecordedFrameExactlyAndLeavesTheCarsAsTheyWere) {
    Open("crash_yard", 30);
    Drive(150, kThrottle, kSteer);
    ReplayDirector& replay = Director();
    const auto before = Poses();
    ASSERT_TRUE(replay.Open()) << replay.message();
    EXPECT_TRUE(Bridge::FWorld::paused);
    const ReplayRing& ring = replay.shown();
    ASSERT_GT(ring.size(), 150);
    ASSERT_GT(ring.cars().size(), 1u) << "the crash yard's parked cars are recorded too";
    // Scrubbed to every frame; host frames in between (held) must not move anything.
    for (int i = ring.size() - 1; i >= 0; i -= 7) {
        replay.Seek(i);
        replay.SetRate(PlayRate::Hold);
        Step(kThrottle, kSteer);
        ExpectShows(ring, i);
    }
    // Played on at 1x: one recorded frame per host frame of the same length.
    replay.Seek(10);
    replay.SetRate(PlayRate::Normal);
    for (int k = 1; k <= 20; ++k) {
        Step(kThrottle, kSteer);
        ASSERT_EQ(replay.position(), 10 + k);
        ExpectShows(ring, 10 + k);
    }
    // At a quarter of the speed each recorded frame stays for four host frames of its length.
    replay.SetRate(PlayRate::Quarter);
    const int at = replay.position();
    Drive(8, kThrottle, kSteer);
    EXPECT_EQ(replay.position(), at + 2);
    ExpectShows(ring, at + 2);
    replay.Close();
    EXPECT_FALSE(Bridge::FWorld::paused);
    EXPECT_EQ(FirstDifference(Poses(), before), "") << "leaving the replay shows the live cars again";
}

TEST_F(ReplayTest, RecordingAFrameAllocatesNothing) {
    Open("crash_yard", 30);
    Drive(60, kThrottle, kSteer);
    ReplayRing ring;
    ReplayRecorder recorder;
    // The first frames size the ring and the recorder's lists; every later one only writes.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(recorder.RecordFrame(ring));
        Step(kThrottle, kSteer);
    }
    ASSERT_GT(ring.size(), 0);
    const long before = BenchAllocations::Begin();
    for (int i = 0; i < 3; ++i)
        recorder.RecordFrame(ring);
    EXPECT_EQ(BenchAllocations::End() - before, 0);
    EXPECT_EQ(ring.size(), 5);
}

TEST_F(ReplayTest, LeavingTheReplayResumesTheDriveExactly) {
    // The poses of the world frames after a drive of 120 host frames, with and without a replay
    // watched in between (the keys held all along, as a player waiting to go on would).
    // Compared world frame by world frame: whether the frame of a key press runs one depends on
    // the order of the scene's components, not on the replay.
    const auto drive = [this](bool watch) {
        Host::HostApp::Shutdown(); // the run before, if any, and its car
        body = nullptr;
        probe.reset();
        Open("crash_yard", 30);
        Drive(120, kThrottle, kSteer);
        std::vector<std::vector<std::vector<Vector3>>> frames;
        // The engine's own results (the exchange buffers), whatever the replay shows meanwhile.
        const auto keep = [&] {
            if (Bridge::FWorld::worldFramesThisUpdate > 0) {
                frames.emplace_back();
                for (const auto* b : Bodies()) {
                    frames.back().emplace_back();
                    for (const norvik_float3& p : b->PublishedPositions())
                        frames.back().back().emplace_back(p.x, p.y, p.z);
                }
            }
        };
        if (watch) {
            Press(Host::KeyCode::P);
            keep();
            EXPECT_TRUE(Director().playing());
            Drive(30, kThrottle, kSteer);
            Director().Step(-12);
            Director().SetRate(PlayRate::Quarter);
            Drive(30, kThrottle, kSteer);
            Press(Host::KeyCode::P);
            keep();
            EXPECT_FALSE(Director().playing());
        }
        while (frames.size() < 60) {
            Step(kThrottle, kSteer);
            keep();
        }
        return frames;
    };
    // The process's first level starts differently (its very first world update passes a zero
    // frame time): both compared runs come after it.
    drive(false);
    const auto straight = drive(false);
    const auto watched = drive(true);
    ASSERT_EQ(straight.size(), watched.size());
    for (std::size_t f = 0; f < straight.size(); ++f)
        ASSERT_EQ(FirstDifference(straight[f], watched[f]), "") << "world frame " << f << " after the replay";
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// Runs the game with `args`; its exit status, standard error in `err`.
int RunGame(const std::string& args, const std::filesystem::path& err) {
    const std::string command = std::string(NORVIK_GAME_EXE) + " " + args + " 2> " + err.string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReplayTest, ASavedReplayReopensWithTheLiveRunsTelemetry) {
    std::ostringstream live;
    Host::Telemetry::Open(&live);
    Telemetry::InstallCarTelemetry();
    Open("crash_yard", 30);
    Drive(200, kThrottle, kSteer);
    const ReplayRing& ring = Director().recording();
    // The ring's memory, sized for a full 20 s: the player's car alone, and with 8 traffic cars
    // (the same soft body as the player's).
    const std::vector<CarLayout> player(1, ring.cars()[0]), withTraffic(9, ring.cars()[0]);
    const auto capacity = static_cast<std::size_t>(ReplayRing::kDefaultCapacity);
    Report("replay ring, player's car alone",
           double(capacity * ReplayRing::FrameBytes(player, 1)) / 1048576.0, "MiB");
    Report("replay ring, player and 8 traffic cars",
           double(capacity * ReplayRing::FrameBytes(withTraffic, 1)) / 1048576.0, "MiB");
    Report("replay ring, this crash yard", double(ring.bytes()) / 1048576.0, "MiB");
    const std::filesystem::path file = data / "drive.nvkreplay";
    std::string error;
    ASSERT_TRUE(SaveReplay(file.string(), ring, Director().level(), error)) << error;
    const std::int64_t first = ring.frame(0).frame, last = ring.frame(ring.size() - 1).frame;
    const std::size_t expectedLines = static_cast<std::size_t>(ring.size()) * ring.cars().size();
    Host::Telemetry::Close();
    Host::Telemetry::SetFrameSource({});

    const std::filesystem::path csv = data / "replayed.csv", err = data / "replayed.err";
    ASSERT_EQ(RunGame("--headless --replay " + file.string() + " --telemetry " + csv.string() +
                          " --data-dir " + (data / "other").string(),
                      err),
              0)
        << ReadFile(err);
    // The replay set its track up with the recorded car and traffic, then put the player's own
    // (here: none chosen yet) back.
    const std::string preferences = ReadFile(data / "other" / "preferences.json");
    EXPECT_EQ(preferences.find(Shell::MainMenu::kCarKey), std::string::npos) << preferences;
    EXPECT_EQ(preferences.find(Visuals::TrafficRoute::kCountKey), std::string::npos) << preferences;
    const auto liveLines = Lines(live.str()), replayed = Lines(ReadFile(csv));
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.front(), liveLines.front()) << "the same columns";
    std::vector<std::string> expected;
    for (std::size_t l = 1; l < liveLines.size(); ++l) {
        const std::int64_t frame = std::stoll(liveLines[l].substr(0, liveLines[l].find(',')));
        if (frame >= first && frame <= last)
            expected.push_back(liveLines[l]);
    }
    ASSERT_EQ(expected.size(), expectedLines);
    const std::vector<std::string> lines(replayed.begin() + 1, replayed.end());
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t l = 0; l < lines.size(); ++l)
        ASSERT_EQ(lines[l], expected[l]) << "line " << l + 2;
}

TEST(ReplayFileOnTheCommandLine, ADamagedFileIsRefusedWithAMessage) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("norvik_replay_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bad.nvkreplay") << "NVKREPLY but not much else";
    EXPECT_EQ(RunGame("--headless --replay " + (dir / "bad.nvkreplay").string(), dir / "err"), 1);
    EXPECT_NE(ReadFile(dir / "err").find("shorter than the header"), std::string::npos)
        << ReadFile(dir / "err");
    EXPECT_EQ(RunGame("--headless --replay " + (dir / "missing.nvkreplay").string(), dir / "err"), 1);
    EXPECT_NE(ReadFile(dir / "err").find("cannot open replay"), std::string::npos) << ReadFile(dir / "err");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace NorvikEngine::Replay
