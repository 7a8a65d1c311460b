#include "HostTestSupport.h"

#include "host/Analytics.h"
#include "host/Audio.h"
#include "host/Compute.h"
#include "host/Preferences.h"

#include <fstream>
#include <sstream>

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;
using ::testing::HasSubstr;

namespace {

class ServicesTest : public HostTest {
protected:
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
    for (auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary file left behind";
}

TEST_F(ServicesTest, DamagedPreferencesGiveDefaultsAndOneWarning) {
    for (const char* damaged : {"{\"int\": {\"A\": 1", "[1, 2]", "{\"int\": {\"A\": \"one\"}}", ""}) {
        SCOPED_TRACE(damaged);
        std::ofstream(Preferences::filePath(), std::ios::trunc) << damaged;
        Preferences::Open(data);
        EXPECT_EQ(Preferences::GetInt("A", 7), 7);
        EXPECT_THAT(Preferences::loadWarning(), HasSubstr("damaged"));
        Preferences::SetInt("A", 2); // and the store works again
        Preferences::Open(data);
        EXPECT_EQ(Preferences::GetInt("A", 7), 2);
    }
}

TEST_F(ServicesTest, DataFolderComesFromOptionThenEnvironment) {
    ::setenv("NORVIK_DATA_DIR", "/tmp/norvik-env-dir", 1);
    EXPECT_EQ(ResolveDataFolder("/tmp/opt"), std::filesystem::path("/tmp/opt"));
    EXPECT_EQ(ResolveDataFolder(""), std::filesystem::path("/tmp/norvik-env-dir"));
    ::unsetenv("NORVIK_DATA_DIR");
}

TEST_F(ServicesTest, PathsBuiltFromAuthoredNamesMustStayInTheirFolder) {
    auto folder = data / "streaming";
    std::filesystem::create_directories(folder / "Terrains");
    std::filesystem::create_directories(data / "outside");
    std::filesystem::create_symlink(data / "outside", folder / "link");
    for (const char* bad :
         {"../secret", "/etc/passwd", "Terrains/../../x.raw", "", "link/x.raw", "..", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SafePath(folder, bad), ResourceError);
    }
    EXPECT_EQ(SafePath(folder, "Terrains/a.raw"), folder / "Terrains/a.raw");
    EXPECT_EQ(SafePath(folder, "Terrains/./b/../a.raw"), folder / "Terrains/a.raw");
    EXPECT_THROW(StreamingAssets::PathOf("../../etc/passwd"), ResourceError);
    EXPECT_THROW(Resources::LoadBytes("../scenes/build.json"), ResourceError);
    try {
        Resources::LoadBytes("textImageData");
        FAIL() << "missing resource loaded";
    } catch (const ResourceError& e) {
        EXPECT_THAT(e.what(), HasSubstr("resource 'textImageData' not found"));
    }
}

TEST_F(ServicesTest, AnalyticsWriteOnlyWhileCollectingAndDeletionRemovesIt) {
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
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[1]["event"], "GameplayFPS");
    EXPECT_EQ(host[1]["params"]["MinFPS"], 30.0);
    EXPECT_EQ(host[1]["params"]["slowTimeActive"], true);
    auto client = Lines(AnalyticsClient::filePath());
    ASSERT_EQ(client.size(), 3u);
    EXPECT_EQ(client[1]["params"]["map_id"], 2);
    EXPECT_EQ(client[2]["params"]["level_key"], "Canyon");

    AnalyticsService::StopDataCollection();
    AnalyticsService::RequestDataDeletion();
    AnalyticsClient::SetAnalyticsCollectionEnabled(false);
    AnalyticsService::RecordEvent("ResetCar");
    AnalyticsClient::LogEvent("custom_reset_car");
    EXPECT_FALSE(std::filesystem::exists(AnalyticsService::filePath()));
    EXPECT_EQ(Lines(AnalyticsClient::filePath()).size(), 3u);
    EXPECT_EQ(AnalyticsService::deletionRequests(), 1);

    // Both back ends start every run off: only the game's stored consent turns them on.
    AnalyticsClient::SetAnalyticsCollectionEnabled(true);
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
    OnlineServices::InitializeAsync([&] { done = true; });
    EXPECT_FALSE(OnlineServices::isInitialized());
    Frame();
    EXPECT_TRUE(OnlineServices::isInitialized());
    EXPECT_TRUE(done);
}

TEST_F(ServicesTest, SilentAudioKeepsPlaybackTimeAndSchedules) {
    Scene& s = SceneManager::CreateEmptyScene();
    auto clip = std::make_shared<AudioClip>("tone", std::vector<float>(1000, 0.0f), 1, 1000); // 1 s
    auto* src = s.CreateNode("S")->AddComponent<AudioSource>();
    src->clip = clip;
    src->pitch = 2.0f;
    src->Play();
    Frame(0.25f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f); // pitch 2 plays twice as fast
    Frame(0.3f);
    EXPECT_FALSE(src->isPlaying()); // a non-looping clip stops at its end
    EXPECT_EQ(src->time(), 0.0f);

    src->loop = true;
    src->pitch = 1.0f;
    src->SetTime(0.5f);
    src->SetScheduledStartTime(AudioSystem::dspTime() + 0.2);
    src->Play();
    src->SetScheduledEndTime(AudioSystem::dspTime() + 1.0);
    Frame(0.1f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->waitingForStart());
    EXPECT_NEAR(src->time(), 0.5f, 1e-5f);
    Frame(0.2f); // started 0.1 s into this frame
    EXPECT_NEAR(src->time(), 0.6f, 1e-5f);
    Frame(0.6f);
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f); // looped
    Frame(0.2f);
    EXPECT_FALSE(src->isPlaying()); // scheduled end reached
}

TEST_F(ServicesTest, ComputeRunsTheCpuKernelOfTheSameNameOnBoundBuffers) {
    CpuKernel k;
    k.name = "TestOffset";
    k.threadGroupSize[0] = 4;
    k.run = [](const KernelContext& c, std::uint32_t x, std::uint32_t, std::uint32_t) {
        auto verts = c.Buffer<Vertex>("verticesBuffer");
        auto offsets = c.Buffer<Vector3>("offsets");
        if (x >= static_cast<std::uint32_t>(c.Int("vertexCount")))
            return;
        auto p = c.Floats("currentPos");
        verts[x].position = offsets[x] - Vector3{p[0], p[1], p[2]};
    };
    CpuKernelRegistry::Register(k);

    Mesh mesh;
    mesh.SetVertices(std::vector<Vector3>(5));
    mesh.vertexBufferTarget = mesh.vertexBufferTarget | BufferTarget::Raw | BufferTarget::Structured;
    GraphicsBuffer offsets(BufferTarget::Structured, 5, sizeof(Vector3));
    std::vector<Vector3> o{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    offsets.SetData(o);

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
    auto before = mesh.version();
    copy->Dispatch(kernel, 2, 1, 1); // 8 threads for 5 vertices: the kernel checks its bounds
    EXPECT_GT(mesh.version(), before);
    EXPECT_EQ(mesh.vertices()[4].position, Vector3(4, 0, 0));
    EXPECT_EQ(mesh.GetVertexBuffer().count(), 5u);
    EXPECT_EQ(mesh.GetVertexBuffer().stride(), 48u);

    ComputeProgram unknown("U", {{"NoCpu", "", {1, 1, 1}}});
    EXPECT_THROW(unknown.Dispatch(0, 1, 1, 1), std::runtime_error);
    copy->SetBuffer(kernel, "offsets", nullptr);
    EXPECT_THROW(copy->Dispatch(kernel, 1, 1, 1), std::runtime_error);
}

} // namespace
