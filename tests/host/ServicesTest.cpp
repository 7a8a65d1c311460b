/*
 * Drives the host's services through their public calls: stored settings, two analytics logs, data
 * paths, online start-up, silent audio and CPU compute kernels. Tests that touch the disk work
 * under the fixture's data folder, and several call Open or OpenAnalytics again to imitate a new
 * run, so later reads come from the file rather than from memory. The audio and start-up tests
 * advance the host by calling Frame, with chosen steps where exact times matter. The services are
 * reached through static calls, so a test that changes an environment variable, a resource limit
 * or a signal handler puts it back before it ends.
 */
#include "HostTestSupport.h"

#include "host/assets/Compute.h"
#include "host/components/Audio.h"
#include "host/core/Analytics.h"
#include "host/core/Preferences.h"

#include <array>
#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;
using ::testing::HasSubstr;

namespace {

class ServicesTest : public HostTest {
protected:
    // Parses every line as a JSON document of its own, so a cut-off or blank line throws and fails
    // the test instead of being skipped. A file that cannot be opened gives an empty list, which
    // is why callers check the size before indexing.
    static std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(ServicesTest, PreferencesRoundTripThroughTheDataFolder) {
    EXPECT_EQ(Preferences::GetInt("LAST_SELECTED_TRACK_MAP", 1), 1);
    Preferences::SetInt("LAST_SELECTED_TRACK_MAP", 3);
    Preferences::SetFloat("SOUND_VOLUME_VALUE", 0.25f);
    Preferences::Open(data); // a new run reads what the last one wrote
    EXPECT_EQ(Preferences::GetInt("LAST_SELECTED_TRACK_MAP", 1), 3);
    EXPECT_EQ(Preferences::GetFloat("SOUND_VOLUME_VALUE", 0.8f), 0.25f);
    EXPECT_EQ(Preferences::GetFloat("LAST_SELECTED_TRACK_MAP", 0.5f), 0.5f); // an int is not a float
    EXPECT_TRUE(Preferences::loadWarning().empty());
    // Saving goes through a temporary sibling of the preferences file, so after successful writes
    // no such name may remain in the folder.
    for (auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary file left behind";
}

TEST_F(ServicesTest, DamagedPreferencesGiveDefaultsAndOneWarning) {
    // The damage sits at different levels: text cut off inside an object, an array where the
    // object of sections belongs, and a string where A needs an int.
    for (const char* damaged : {"{\"int\": {\"A\": 1", "[1, 2]", "{\"int\": {\"A\": \"one\"}}", ""}) {
        SCOPED_TRACE(damaged);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before Open reads it.
        std::ofstream(Preferences::filePath(), std::ios::trunc) << damaged;
        Preferences::Open(data);
        EXPECT_EQ(Preferences::GetInt("A", 7), 7);
        EXPECT_THAT(Preferences::loadWarning(), HasSubstr("damaged"));
        Preferences::SetInt("A", 2); // and the store works again
        // Reading 2 after a reopen shows that the set replaced the damaged text on disk, not just
        // the value in memory.
        Preferences::Open(data);
        EXPECT_EQ(Preferences::GetInt("A", 7), 2);
    }
}

// Reads in binary so that comparisons are byte for byte. A missing file gives the same empty
// string as an empty one, so existence has to be checked separately.
std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Matches only the start of the name (rfind at position 0), so whatever follows the dash is
// accepted. Directory order is unspecified; index the result only once its size is known to be
// one.
std::vector<std::filesystem::path> DamagedCopies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("preferences.json.damaged-", 0) == 0)
            out.push_back(e.path());
    return out;
}

// Nothing of the player's file is lost without a trace: an unreadable file is moved aside, a bad
// value costs only itself (with a copy of the file kept), and the warning says where the copy is.
TEST_F(ServicesTest, DamagedPreferencesAreKeptBesideAndOnlyBadValuesAreLost) {
    // A value equal to its default means it was lost. In "bad values", A is text and falls back to
    // 7, and V is 1e300, too large for a float, and falls back to 0.25, while their neighbours B =
    // 3 and W = 0.5 survive.
    const struct {
        const char* name;
        const char* text;
        int a, b;   ///< values read for the ints A and B (defaults 7 and 8)
        float v, w; ///< and the floats V and W (defaults 0.25 and 0.75)
        // False where the text does not parse at all and the file itself becomes the copy; true
        // where part of it is usable and the original stays beside its copy.
        bool fileStays;
    } cases[] = {
        {"not JSON", "{\"int\": {\"A\": 1", 7, 8, 0.25f, 0.75f, false},
        {"bad values", R"({"int": {"A": "one", "B": 3}, "float": {"V": 1e300, "W": 0.5}})", 7, 3, 0.25f, 0.5f,
         true},
        {"a section of the wrong kind", R"({"int": [1], "float": {"W": 0.5}})", 7, 8, 0.25f, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies from the previous case would upset the count of exactly one below.
        for (const auto& old : DamagedCopies(data))
            std::filesystem::remove(old);
        std::ofstream(Preferences::filePath(), std::ios::trunc) << c.text;
        Preferences::Open(data);
        EXPECT_EQ(Preferences::GetInt("A", 7), c.a);
        EXPECT_EQ(Preferences::GetInt("B", 8), c.b);
        EXPECT_EQ(Preferences::GetFloat("V", 0.25f), c.v);
        EXPECT_EQ(Preferences::GetFloat("W", 0.75f), c.w);
        const auto copies = DamagedCopies(data);
        // Fatal on purpose: the next checks index copies[0].
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(FileText(copies[0]), c.text);
        EXPECT_THAT(Preferences::loadWarning(), HasSubstr("'" + copies[0].string() + "'"));
        EXPECT_EQ(std::filesystem::exists(Preferences::filePath()), c.fileStays);
    }
}

TEST_F(ServicesTest, ANonFiniteSettingIsNotStoredAndResetsNothing) {
    Preferences::SetInt("LAST_SELECTED_TRACK_MAP", 3);
    Preferences::SetFloat("SOUND_VOLUME_VALUE", 0.25f);
    Preferences::SetFloat("SOUND_VOLUME_VALUE", static_cast<float>(1e300));
    Preferences::SetFloat("STEERING_SENS_VALUE", std::nanf(""));
    // The refused infinity did not replace the value in memory either: 0.25 is still there, not
    // the default 0.8.
    EXPECT_EQ(Preferences::GetFloat("SOUND_VOLUME_VALUE", 0.8f), 0.25f);
    Preferences::Open(data);
    // JSON has no number for infinity or NaN, so one that reached the file would come back as a
    // bad value and raise the warning.
    EXPECT_TRUE(Preferences::loadWarning().empty()) << Preferences::loadWarning();
    EXPECT_EQ(Preferences::GetInt("LAST_SELECTED_TRACK_MAP", 1), 3);
    EXPECT_EQ(Preferences::GetFloat("SOUND_VOLUME_VALUE", 0.8f), 0.25f);
    // A key whose first value is refused does not come into being, so callers keep getting their
    // own default.
    EXPECT_FALSE(Preferences::HasKey("STEERING_SENS_VALUE"));
}

// A write that fails (the folder takes no new file, or the disk is full mid-write) leaves the old
// file exactly as it was and says so.
TEST_F(ServicesTest, AFailedPreferencesWriteLeavesTheOldFileWhole) {
    Preferences::SetInt("LAST_SELECTED_TRACK_MAP", 3);
    Preferences::SetFloat("SOUND_VOLUME_VALUE", 0.25f);
    for (int i = 0; i < 100; ++i) // a file larger than the warning the test captures
        Preferences::SetInt("KEY_" + std::to_string(i), i);
    const std::string before = FileText(Preferences::filePath());
    // Keeps the file well above the 1024-byte limit set further down, so rewriting it is certain
    // to cross that limit.
    ASSERT_GT(before.size(), 1500u);
    // Must match the name the store itself picks: the preferences path, ".tmp." and the process
    // id. If that naming changes, the directory made here blocks nothing and the save succeeds.
    const std::filesystem::path tmp = Preferences::filePath().string() + ".tmp." + std::to_string(::getpid());

    // No new file can be made where the temporary file goes (as in a read-only folder; a
    // permission check would not stop a test run as root).
    std::filesystem::create_directories(tmp / "x");
    ::testing::internal::CaptureStderr();
    // The setter saves at once, so the failure shows up inside this call. The new value 2 still
    // takes effect in memory and is read back near the end.
    Preferences::SetInt("LAST_SELECTED_TRACK_MAP", 2);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot save preferences"));
    EXPECT_EQ(FileText(Preferences::filePath()), before);
    // Cleared so that the next failure comes from the size limit and not from this directory.
    std::filesystem::remove_all(tmp);

    // A full disk: writes beyond 1 kB fail (the file-size limit stands in for it).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write call returns an error that the store can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // without privileges.
    tiny.rlim_cur = 1024;
    // The limit covers every file this process writes, including the one that captures stderr, so
    // it has to lie above the length of the warning and below the size of the preferences.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    ::testing::internal::CaptureStderr();
    Preferences::SetFloat("SOUND_VOLUME_VALUE", 0.5f);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Restored after the limit is lifted; in the other order a long write in between would end the
    // process.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot save preferences"));
    EXPECT_EQ(FileText(Preferences::filePath()), before);
    // This time the temporary file could be created but not completed, so the store has to remove
    // the partial file itself.
    for (auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary file left behind";

    // The values live on for this run, and the next successful write stores them all.
    EXPECT_EQ(Preferences::GetInt("LAST_SELECTED_TRACK_MAP", 1), 2);
    // An explicit save is enough: the values from both failed writes are still held in memory, and
    // the reopen proves they reached the disk.
    Preferences::Save();
    Preferences::Open(data);
    EXPECT_EQ(Preferences::GetFloat("SOUND_VOLUME_VALUE", 0.8f), 0.5f);
}

// Appends the disk refuses are reported once, not per event, and not silently.
TEST_F(ServicesTest, AnalyticsAppendsThatFailSaySo) {
    AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    // One append succeeds first, so the failure strikes a log that is already in use.
    AnalyticsClient::LogEvent("first");
    // A directory under the log's name makes opening it for writing fail even for root, which a
    // permission change would not.
    std::filesystem::remove(AnalyticsClient::filePath());
    std::filesystem::create_directories(AnalyticsClient::filePath()); // the log cannot be opened
    ::testing::internal::CaptureStderr();
    AnalyticsClient::LogEvent("custom_reset_car");
    AnalyticsClient::LogEvent("custom_go_to_garage");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("cannot write analytics to '" + AnalyticsClient::filePath().string()));
    // The message names the event that was lost; the second failed event adds no output.
    EXPECT_THAT(err, HasSubstr("\"custom_reset_car\" is lost"));
    EXPECT_EQ(err.find("custom_go_to_garage"), std::string::npos) << "said once";
}

TEST_F(ServicesTest, DataFolderComesFromOptionThenEnvironment) {
    ::setenv("NORVIK_DATA_DIR", "/tmp/norvik-env-dir", 1);
    // The variable is set at this point, so this shows the option winning over it.
    EXPECT_EQ(ResolveDataFolder("/tmp/opt"), std::filesystem::path("/tmp/opt"));
    EXPECT_EQ(ResolveDataFolder(""), std::filesystem::path("/tmp/norvik-env-dir"));
    ::unsetenv("NORVIK_DATA_DIR");
}

TEST_F(ServicesTest, PathsBuiltFromAuthoredNamesMustStayInTheirFolder) {
    auto folder = data / "streaming";
    std::filesystem::create_directories(folder / "Terrains");
    std::filesystem::create_directories(data / "outside");
    // By its text "link/x.raw" stays inside the folder, but the link resolves to a sibling.
    // Looking for ".." alone would let it through.
    std::filesystem::create_symlink(data / "outside", folder / "link");
    // Among these are a climb out, an absolute path, a descent followed by a longer climb, a
    // symlink, and the parent and the folder itself, neither of which names a file inside.
    for (const char* bad :
         {"../secret", "/etc/passwd", "Terrains/../../x.raw", "", "link/x.raw", "..", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SafePath(folder, bad), ResourceError);
    }
    // Neither file exists, so a path is accepted for where it leads and not for what is there.
    EXPECT_EQ(SafePath(folder, "Terrains/a.raw"), folder / "Terrains/a.raw");
    // A ".." that stays inside is allowed: b is entered and left again, and the result comes back
    // normalised.
    EXPECT_EQ(SafePath(folder, "Terrains/./b/../a.raw"), folder / "Terrains/a.raw");
    EXPECT_THROW(StreamingAssets::PathOf("../../etc/passwd"), ResourceError);
    EXPECT_THROW(Resources::LoadBytes("../scenes/build.json"), ResourceError);
    // A plain try block instead of EXPECT_THROW, because the message is checked too.
    try {
        Resources::LoadBytes("textImageData");
        FAIL() << "missing resource loaded";
    } catch (const ResourceError& e) {
        EXPECT_THAT(e.what(), HasSubstr("resource 'textImageData' not found"));
    }
}

TEST_F(ServicesTest, AnalyticsWriteOnlyWhileCollectingAndDeletionRemovesIt) {
    // Nothing has been switched on yet: events are dropped and not even an empty log is created.
    AnalyticsService::RecordEvent("ResetCar");
    AnalyticsClient::LogEvent("custom_reset_car", "play_time", 1.5f);
    EXPECT_FALSE(std::filesystem::exists(AnalyticsService::filePath()));
    EXPECT_FALSE(std::filesystem::exists(AnalyticsClient::filePath()));

    AnalyticsService::StartDataCollection();
    AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    AnalyticsService::RecordEvent("ResetCar");
    AnalyticsService::RecordEvent(
        CustomEvent("GameplayFPS").Add("MinFPS", 30.0f).Add("slowTimeActive", true));
    AnalyticsClient::LogEvent("custom_go_to_garage");
    AnalyticsClient::LogEvent("load_track_map", "map_id", 2);
    AnalyticsClient::LogEvent("finish_level", "level_key", "Canyon");
    auto host = Lines(AnalyticsService::filePath());
    // Two lines, not three: the event recorded before collection started was discarded, not
    // queued.
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[1]["event"], "GameplayFPS");
    EXPECT_EQ(host[1]["params"]["MinFPS"], 30.0);
    EXPECT_EQ(host[1]["params"]["slowTimeActive"], true);
    auto client = Lines(AnalyticsClient::filePath());
    ASSERT_EQ(client.size(), 3u);
    EXPECT_EQ(client[1]["params"]["map_id"], 2);
    EXPECT_EQ(client[2]["params"]["level_key"], "Canyon");

    AnalyticsService::StopDataCollection();
    // Removes the host log, and the request is counted. The later RecordEvent must not bring the
    // file back, because collection is already stopped.
    AnalyticsService::RequestDataDeletion();
    AnalyticsClient::SetAnalyticsCollectionEnabled(false);
    AnalyticsService::RecordEvent("ResetCar");
    AnalyticsClient::LogEvent("custom_reset_car");
    EXPECT_FALSE(std::filesystem::exists(AnalyticsService::filePath()));
    // Switching the client off keeps its existing log; the count stays at three because the last
    // event was not appended.
    EXPECT_EQ(Lines(AnalyticsClient::filePath()).size(), 3u);
    EXPECT_EQ(AnalyticsService::deletionRequests(), 1);

    // Both back ends start every run off: only the game's stored consent turns them on.
    AnalyticsClient::SetAnalyticsCollectionEnabled(true);
    // Both are switched on so that OpenAnalytics has something to reset.
    AnalyticsService::StartDataCollection();
    OpenAnalytics(data);
    EXPECT_FALSE(AnalyticsClient::isCollectionEnabled());
    EXPECT_FALSE(AnalyticsService::isCollecting());

    // The client's log can be deleted too.
    EXPECT_TRUE(AnalyticsClient::RequestDataDeletion());
    EXPECT_FALSE(std::filesystem::exists(AnalyticsClient::filePath()));
}

TEST_F(ServicesTest, OnlineServicesInitialiseOnTheNextFrame) {
    SceneManager::CreateEmptyScene();
    bool done = false;
    // The callback holds a reference to a local, so the frame that runs it has to come before the
    // test returns.
    OnlineServices::InitializeAsync([&] { done = true; });
    EXPECT_FALSE(OnlineServices::isInitialized());
    Frame();
    EXPECT_TRUE(OnlineServices::isInitialized());
    EXPECT_TRUE(done);
}

TEST_F(ServicesTest, SilentAudioKeepsPlaybackTimeAndSchedules) {
    Scene& s = SceneManager::CreateEmptyScene();
    // 1000 samples on one channel at 1000 Hz.
    auto clip = std::make_shared<AudioClip>("tone", std::vector<float>(1000, 0.0f), 1, 1000); // 1 s
    auto* src = s.CreateNode("S")->AddComponent<AudioSource>();
    src->clip = clip;
    src->pitch = 2.0f;
    src->Play();
    Frame(0.25f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f); // pitch 2 plays twice as fast
    // Another 0.6 s of clip time would reach 1.1 s, past the end of the 1 s clip, so it stops and
    // the position returns to 0.
    Frame(0.3f);
    EXPECT_FALSE(src->isPlaying()); // a non-looping clip stops at its end
    EXPECT_EQ(src->time(), 0.0f);

    src->loop = true;
    src->pitch = 1.0f;
    src->SetTime(0.5f);
    // The schedule runs on the audio clock and is separate from the position in the clip, which
    // SetTime put at 0.5. Calling the clock's present value T, playback starts at T + 0.2 and ends
    // at T + 1.0.
    src->SetScheduledStartTime(AudioSystem::dspTime() + 0.2);
    src->Play();
    src->SetScheduledEndTime(AudioSystem::dspTime() + 1.0);
    // At T + 0.1 the source counts as playing while it waits, and its position does not move.
    Frame(0.1f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->waitingForStart());
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
    Frame(0.2f); // started 0.1 s into this frame
    EXPECT_NEAR(src->time(), 0.6f, 1e-5f);
    // At T + 0.9 it has played 0.7 s: 0.5 + 0.7 = 1.2, which wraps to 0.2.
    Frame(0.6f);
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f); // looped
    // T + 1.1 lies past the scheduled end, which stops even a looping source.
    Frame(0.2f);
    EXPECT_FALSE(src->isPlaying()); // scheduled end reached
}

TEST_F(ServicesTest, ComputeRunsTheCpuKernelOfTheSameNameOnBoundBuffers) {
    CpuKernel k;
    k.name = "TestOffset";
    k.threadGroupSize[0] = 4;
    // x counts threads across the whole dispatch, not within one group: two groups of four give 0
    // to 7.
    k.run = [](const KernelContext& c, std::uint32_t x, std::uint32_t, std::uint32_t) {
        auto verts = c.Buffer<Vertex>("verticesBuffer");
        auto offsets = c.Buffer<Vector3>("offsets");
        // Dispatches come in whole groups, so threads 5 to 7 have no vertex and must leave before
        // indexing the buffers.
        if (x >= static_cast<std::uint32_t>(c.Int("vertexCount")))
            return;
        auto p = c.Floats("currentPos");
        verts[x].position = offsets[x] - Vector3{p[0], p[1], p[2]};
    };
    CpuKernelRegistry::Register(k);

    Mesh mesh;
    mesh.SetVertices(std::vector<Vector3>(5));
    // Adds to the default flags instead of replacing them, and comes before the vertex buffer is
    // fetched for binding.
    mesh.vertexBufferTarget = mesh.vertexBufferTarget | BufferTarget::Raw | BufferTarget::Structured;
    GraphicsBuffer offsets(BufferTarget::Structured, 5, sizeof(Vector3));
    std::vector<Vector3> o{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    offsets.SetData(o);

    // The kernel is tied to its CPU version by name alone, and the group size here matches the
    // registered one.
    ComputeProgram program("Test", {{"TestOffset", "", {4, 1, 1}}});
    auto copy = program.Instantiate();
    int kernel = copy->FindKernel("TestOffset");
    ASSERT_EQ(kernel, 0);
    EXPECT_EQ(copy->FindKernel("Missing"), -1);
    copy->SetBuffer(kernel, "verticesBuffer", &mesh.GetVertexBuffer());
    copy->SetBuffer(kernel, "offsets", &offsets);
    copy->SetInt("vertexCount", 5);
    const float pos[3] = {1, 0, 0};
    copy->SetFloats("currentPos", pos);
    // Kept to show that writing through a bound vertex buffer marks the mesh as changed.
    auto before = mesh.version();
    copy->Dispatch(kernel, 2, 1, 1); // 8 threads for 5 vertices: the kernel checks its bounds
    EXPECT_GT(mesh.version(), before);
    // The last vertex: offset 5 minus position 1 gives 4.
    EXPECT_EQ(mesh.vertices()[4].position, Vector3(4, 0, 0));
    EXPECT_EQ(mesh.GetVertexBuffer().count(), 5u);
    EXPECT_EQ(mesh.GetVertexBuffer().stride(), 48u);

    // A kernel with a whole-dispatch entry is called once with the thread counts instead.
    CpuKernel all = k;
    // The copy still carries the per-thread function, so the recorded call also shows that the
    // whole-dispatch entry is preferred.
    all.name = "TestOffsetAll";
    std::vector<std::array<std::uint32_t, 3>> calls;
    all.runAll = [&calls](const KernelContext&, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz) {
        calls.push_back({nx, ny, nz});
    };
    CpuKernelRegistry::Register(all);
    ComputeProgram whole("All", {{"TestOffsetAll", "", {4, 1, 1}}});
    whole.Dispatch(0, 2, 3, 1);
    // Groups times group size: 2×4, 3×1 and 1×1, in a single call.
    EXPECT_EQ(calls, (std::vector<std::array<std::uint32_t, 3>>{{8, 3, 1}}));

    // A program may name a kernel that has no CPU version; the error comes only when it is
    // dispatched.
    ComputeProgram unknown("U", {{"NoCpu", "", {1, 1, 1}}});
    EXPECT_THROW(unknown.Dispatch(0, 1, 1, 1), std::runtime_error);
    // Unbinding a buffer the kernel asks for makes the dispatch throw.
    copy->SetBuffer(kernel, "offsets", nullptr);
    EXPECT_THROW(copy->Dispatch(kernel, 1, 1, 1), std::runtime_error);
}

} // namespace
