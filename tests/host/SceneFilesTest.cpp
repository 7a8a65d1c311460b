/*
 * Checks how scene and prefab JSON becomes live nodes, and how loading fails. Some tests load the
 * stock test assets by build index; others pass JSON text to LoadError(), which writes it to a
 * scratch assets folder, resets the host, loads scene 0 and hands back the error text. Recorder
 * components write to the shared log, which Take() empties, so a test can check what woke and in
 * which order.
 */
#include "HostTestSupport.h"

#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/scene/SceneLoader.h"

#include <fstream>

using namespace NorvikEngine::Host;
using namespace NorvikEngine::Host::Testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SceneFilesTest : public HostTest {
protected:
    /// Writes a scene file into a scratch assets folder and loads it.
    std::string LoadError(const std::string& sceneJson, const std::string& prefabJson = "") {
        auto root = data / "assets";
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["s"]})";
        std::ofstream(root / "scenes" / "s.json") << sceneJson;
        // Without prefab text nothing is written, and a p.json from an earlier call in the same
        // test stays in place.
        if (!prefabJson.empty())
            std::ofstream(root / "prefabs" / "p.json") << prefabJson;
        // The root is set before the host reset, and the load that follows relies on it still
        // being in force.
        Assets::SetRoot(root);
        SceneLoader_Reset();
        try {
            SceneManager::LoadScene(0);
        } catch (const SceneLoadError& e) {
            // An empty result means the scene loaded; an exception of another type passes through
            // and fails the test.
            return e.what();
        }
        return "";
    }
    static void SceneLoader_Reset() { HostApp::Reset(), RegisterRecorder(); }
};

TEST_F(SceneFilesTest, PrefabInstanceAppliesOverridesAndResolvesReferences) {
    Scene& s = SceneManager::LoadScene(1);
    EXPECT_EQ(s.name(), "track");
    Node* car = SceneManager::FindNode("PlayerCar");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->localPosition(), Vector3(1, 2, 3));
    auto* carRec = car->GetComponent<Recorder>();
    EXPECT_FALSE(carRec->enabled());
    // Wheel carries two components of the same type; GetComponents() returns them in order, so
    // index 1 is the one the override key Type#1 addresses.
    auto wheel = car->Find("Wheel")->GetComponents<Recorder>();
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0]->label, "front");
    EXPECT_EQ(wheel[1]->label, "rear"); // override by Type#1 ...
    EXPECT_EQ(wheel[1]->speed, 4.0f);   // ... merges: other settings stay
    EXPECT_EQ(carRec->peer, wheel[0]);  // prefab-relative reference
    EXPECT_FALSE(car->Find("Wheel/Hub")->activeSelf());

    // Awake ran for active nodes only; the disabled component woke without OnEnable.
    auto log = Take();
    EXPECT_THAT(log, ::testing::Contains("car:Awake"));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains("car:OnEnable")));
    EXPECT_THAT(log, ::testing::Not(::testing::Contains("hub:Awake")));
}

TEST_F(SceneFilesTest, SceneReferencesResolveAfterEveryNodeExists) {
    SceneManager::LoadScene(2);
    auto* a = SceneManager::FindNode("A")->GetComponent<Recorder>();
    EXPECT_EQ(a->peer->label, "child");
    EXPECT_EQ(a->target, SceneManager::FindNode("B"));
}

// Where a node is named, its path from the root is expected, so the bad speed on M, a child of N,
// is reported at 'N/M'.
TEST_F(SceneFilesTest, BadFilesFailWithOneMessageNamingFileNodeAndField) {
    struct Case {
        const char* scene;
        const char* expected;
    } cases[] = {
        {R"({"nodes": [{"name": "N", "components": [{"type": "Nope"}]}]})",
         "scenes/s.json: node 'N': component 0: type: unknown component type 'Nope'"},
        {R"({"nodes": [{"name": "N", "children": [{"name": "M", "components": [{"type": "Recorder", "settings": {"speed": "fast"}}]}]}]})",
         "scenes/s.json: node 'N/M': Recorder.speed: expected a number"},
        {R"({"nodes": [{"name": "N", "components": [{"type": "Recorder", "settings": {"sped": 2}}]}]})",
         "scenes/s.json: node 'N': Recorder.sped: unknown setting"},
        {R"({"nodes": [{"name": "N", "components": [{"type": "Recorder", "settings": {"peer": "Missing"}}]}]})",
         "scenes/s.json: node 'N': Recorder.peer: reference 'Missing' does not name a node"},
        {R"({"nodes": [{"name": "N", "posiiton": [0, 0, 0]}]})",
         "scenes/s.json: node 'N': unknown field 'posiiton'"},
        {R"({"nodes": [{"prefab": "p", "overrides": [{"path": "Nope", "active": false}]}]})",
         "no node 'Nope' in prefab 'p'"},
        {R"({"nodes": [{"prefab": "p", "overrides": [{"components": {"Recorder": {"settings": {"speed": []}}}}]}]})",
         "scenes/s.json (prefab prefabs/p.json): node 'P': Recorder.speed: expected a number"},
        {R"({"nodes": [{"prefab": "absent"}]})", "prefabs/absent.json: cannot open the file"},
        {R"({"nodes": [{"prefab": "../scenes/s"}]})", "leaves its folder"},
        {R"({"nodes": [)", "scenes/s.json: not valid JSON"},
        {R"({"nodes": [{"slot": "nobody", "name": "Car"}]})",
         "scenes/s.json: node 'Car': no prefab fills the slot 'nobody'"},
        {R"({"nodes": [{"slot": "player", "prefab": "p"}]})", "either a slot or a prefab"},
    };
    // The root needs a Recorder so that the override with the bad speed has a component to apply
    // to; that error then names the scene, the prefab and the prefab's node 'P'.
    const char* prefab = R"({"root": {"name": "P", "components": [{"type": "Recorder"}]}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        std::string error = LoadError(c.scene, prefab);
        EXPECT_THAT(error, HasSubstr(c.expected));
        EXPECT_EQ(SceneManager::GetActiveScene(), nullptr); // nothing half-loaded
        EXPECT_TRUE(Take().empty());                        // and nothing woke
    }
    // A folder that is no game's assets (a mistyped path) is named, not only the missing list.
    const auto elsewhere = data / "not_assets";
    std::filesystem::create_directories(elsewhere);
    Assets::SetRoot(elsewhere);
    SceneLoader_Reset();
    EXPECT_THROW(
        {
            try {
                SceneManager::LoadScene(0);
            } catch (const SceneLoadError& e) {
                EXPECT_THAT(e.what(), HasSubstr("no game assets in '" + elsewhere.string() + "'"));
                // Rethrown so that EXPECT_THROW sees the exception; swallowed here, the check
                // would fail for want of a throw.
                throw;
            }
        },
        SceneLoadError);
}

// Content that would exhaust the stack, memory or minutes is refused by budget, naming the item.
TEST_F(SceneFilesTest, ContentPastItsBudgetIsRefusedNamingIt) {
    // Each level adds one node but two levels of JSON, an object and its children array. Depth 70
    // with a leaf is 71 nodes and 143 JSON levels: 2 for the outer object and nodes array, 140 for
    // the wrappers, 1 for the leaf. That is under the JSON limit of 200, so the node limit of 64
    // is what refuses it.
    auto nested = [](int depth, const std::string& leaf) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += R"({"name": "N", "children": [)";
            close += "]}";
        }
        return R"({"nodes": [)" + open + leaf + close + "]}";
    };
    // A prefab of 200 nodes placed 200 times: 40,000 nodes.
    std::string fanOutPrefab = R"({"root": {"name": "P", "children": [)";
    // The root counts too, so one instance is 201 nodes and the 200 instances below make 40,200,
    // about twice the limit of 20,000, though each file lists only some 200 entries.
    for (int i = 0; i < 200; ++i)
        fanOutPrefab += std::string(i ? "," : "") + R"({"name": "C"})";
    fanOutPrefab += "]}}";
    std::string fanOutScene = R"({"nodes": [)";
    for (int i = 0; i < 200; ++i)
        fanOutScene += std::string(i ? "," : "") + R"({"prefab": "p"})";
    fanOutScene += "]}";
    // The number limits are met at different stages. 1e400 does not fit a double (about 1.8e308),
    // so the JSON itself is rejected and no node is named. 1e39 fits a double but not a float
    // (about 3.4e38), so it parses and fails at the field, which the message can then name.
    const struct {
        const char* name;
        std::string scene, prefab, expected;
    } cases[] = {
        {"JSON nested 100,000 deep", nested(100000, "{}"), "", "scenes/s.json: not valid JSON"},
        {"a number past the range of double", R"({"nodes": [{"name": "N", "position": [0, 1e400, 0]}]})", "",
         "scenes/s.json: not valid JSON"},
        {"nodes nested 70 deep", nested(70, R"({"name": "Leaf"})"), "", "nested deeper than 64 levels"},
        {"prefab fan-out", fanOutScene, fanOutPrefab, "more than 20000 nodes in one file"},
        {"a float past the range of float",
         R"({"nodes": [{"name": "N", "components": [{"type": "Recorder", "settings": {"speed": 1e39}}]}]})",
         "", "scenes/s.json: node 'N': Recorder.speed: expected a finite number"},
        {"a position past the range of float", R"({"nodes": [{"name": "N", "position": [0, -1e39, 0]}]})", "",
         "scenes/s.json: node 'N': position: expected a finite number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a prefab writes a minimal one, which replaces the large p.json of the
        // fan-out case.
        EXPECT_THAT(LoadError(c.scene, c.prefab.empty() ? R"({"root": {"name": "P"}})" : c.prefab),
                    HasSubstr(c.expected));
        EXPECT_EQ(SceneManager::GetActiveScene(), nullptr);
    }
    EXPECT_THAT(LoadError(nested(100000, "{}")), HasSubstr("nested deeper than 200 levels"));
}

TEST_F(SceneFilesTest, SlotIsFilledWithThePrefabTheResolverNames) {
    SceneLoader::SetSlotResolver([](const std::string& slot) { return slot == "player" ? "p" : ""; });
    const std::string error =
        LoadError(R"({"nodes": [{"slot": "player", "name": "Mine", "position": [1, 2, 3]}]})",
                  R"({"root": {"name": "P", "components": [{"type": "Recorder"}]}})");
    // Cleared before the first ASSERT, because a failing ASSERT leaves the test at once and the
    // resolver would stay set for later tests.
    SceneLoader::SetSlotResolver(nullptr);
    ASSERT_EQ(error, "");
    // The name given in the scene wins over "P", the name of the prefab's root.
    Node* car = SceneManager::FindNode("Mine");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->prefabName(), "p");
    EXPECT_EQ(car->localPosition(), Vector3(1, 2, 3));
    EXPECT_NE(car->GetComponent<Recorder>(), nullptr);
}

TEST_F(SceneFilesTest, AsyncLoadReplacesTheSceneAndRaisesTheUnloadedEvent) {
    SceneManager::LoadScene(0);
    // Drops the entries of the first load, so that log[0] below is the first thing the swap does.
    Take();
    std::vector<std::string> order;
    // The listener and the completion callback write to the recorders' log, which puts events and
    // lifecycle calls in one comparable order.
    SceneManager::AddSceneUnloaded([&](Scene& s) { Log().push_back("unloaded:" + s.name()); });
    auto op = SceneManager::LoadSceneAsync(1);
    op->completed = [&](AsyncOperation& o) { Log().push_back(o.error.empty() ? "completed" : "failed"); };
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "menu"); // nothing happens until the next frame

    Frame();
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    auto log = Take();
    ASSERT_GE(log.size(), 4u);
    // The old scene is gone (and announced) before the new one wakes.
    EXPECT_EQ(log[0], "menu:OnDisable");
    EXPECT_EQ(log[1], "menu:OnDestroy");
    EXPECT_EQ(log[2], "unloaded:menu");
    EXPECT_EQ(log[3], "track:Awake");
    // If "completed" were absent, its iterator would be end(), which is not less than any other,
    // and the comparison would fail.
    auto completed = std::find(log.begin(), log.end(), "completed");
    auto started = std::find(log.begin(), log.end(), "track:Start");
    EXPECT_LT(completed, started); // completion runs before the new scene's first Start

    // A failing load keeps the scene and reports the error through the operation.
    auto bad = SceneManager::LoadSceneAsync(7);
    const int errorsBefore = Failures::count();
    ::testing::internal::CaptureStderr();
    Frame();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("error: scene load failed: "));
    EXPECT_TRUE(bad->isDone);
    EXPECT_THAT(bad->error, HasSubstr("no scene with build index 7"));
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_EQ(Failures::count(), errorsBefore + 1); // the run ends with a failure status
}

TEST_F(SceneFilesTest, QuitUnloadsTheSceneOnce) {
    SceneManager::LoadScene(0);
    int unloaded = 0, quitting = 0;
    SceneManager::AddSceneUnloaded([&](Scene&) { ++unloaded; });
    Application::AddQuitting([&] { ++quitting; });
    Application::Quit();
    EXPECT_TRUE(Application::isQuitRequested());
    // The second call finds the scene gone already; both counters staying at 1 shows that neither
    // event is raised again.
    HostApp::Shutdown();
    HostApp::Shutdown();
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(quitting, 1);
}

TEST_F(SceneFilesTest, InstantiatedPrefabWakesAtOnce) {
    SceneManager::CreateEmptyScene();
    auto prefab = Assets::Load<Prefab>("car");
    Node* n = SceneManager::Instantiate(*prefab, Vector3{0, 5, 0}, Quaternion::identity());
    EXPECT_EQ(n->position(), Vector3(0, 5, 0));
    // No frame has run since Instantiate(), so the Awake entry can only come from that call.
    EXPECT_THAT(Take(), ::testing::Contains("car:Awake"));
    // The reference is resolved within the new instance: the peer is this car's own wheel
    // recorder.
    EXPECT_EQ(n->GetComponent<Recorder>()->peer, n->Find("Wheel")->GetComponent<Recorder>());
}

} // namespace
