// The scene manager: loading by build index, the unloaded event, finding objects, instantiating
// prefabs and deferred destruction.
#include "host/core/Application.h"
#include "host/core/Failures.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneLoader.h"

#include <map>

namespace NorvikEngine::Host {

namespace {
// Replaces the current scene and manages the objects in it. LoadScene and CreateEmptyScene switch
// at once and only outside a frame, while LoadSceneAsync queues a request that
// ProcessPendingSceneLoads carries out later. All of them end in Activate, which unloads the old
// scenes before it publishes and wakes the new one. The request queue and the unload handlers live
// in one static state, and the scene list itself is held by Lifecycle. Instantiate builds a prefab
// with waking suspended and wakes it when it is complete.
struct ManagerState {
    struct PendingLoad {
        int buildIndex;
        // Shared with the caller of LoadSceneAsync, so it stays valid whichever side lets go
        // first.
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<PendingLoad> pending;
    // Keyed by token in an ordered map, so handlers run in the order they subscribed.
    std::map<int, std::function<void(Scene&)>> unloaded;
    // Raised before use, so the first token is 1. ResetSceneManager leaves it alone, which keeps
    // an old token from removing a newer handler.
    int nextToken = 0;
};

ManagerState& M() {
    static ManagerState m;
    return m;
}

// With three scenes, 0 to 2 pass. It also throws when the build list itself can't be read.
void CheckBuildIndex(int buildIndex) {
    const auto& list = SceneLoader::BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size()))
        throw SceneLoadError("scenes/build.json: no scene with build index " + std::to_string(buildIndex) +
                             " (" + std::to_string(list.size()) + " scenes in the build list)");
}

void UnloadAll() {
    auto& scenes = Lifecycle::scenes();
    while (!scenes.empty()) {
        // Taken off the list before its callbacks run, so GetActiveScene no longer returns a scene
        // that is being unloaded.
        std::unique_ptr<Scene> old = std::move(scenes.back());
        scenes.pop_back();
        // Components go first (OnDisable, OnDestroy), then the unloaded event sees the scene.
        Lifecycle::UnloadScene(std::move(old), [](Scene& s) {
            // The count() test skips a handler that an earlier one has just removed; a handler
            // added during the pass isn't in the copy and waits for the next unload.
            auto handlers = M().unloaded; // a handler may unsubscribe itself
            for (auto& entry : handlers)
                if (M().unloaded.count(entry.first))
                    Failures::Guard("scene-unloaded handler", [&] { entry.second(s); });
        });
    }
}

// Callers pass a finished scene, so a file that fails to load never costs the current one. The
// scene is listed before it wakes, so that callbacks run by waking find it through GetActiveScene.
Scene& Activate(std::unique_ptr<Scene> scene) {
    UnloadAll();
    // Taken before the move; moving the unique_ptr doesn't move the Scene, so the reference stays
    // valid.
    Scene& s = *scene;
    Lifecycle::SetLoaded(s, true);
    Lifecycle::scenes().push_back(std::move(scene));
    for (Node* r : s.roots())
        Lifecycle::WakeSubtree(*r);
    return s;
}
} // namespace

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(SceneLoader::BuildList().size());
}

// An index out of range gives an empty string here, where loading it would throw.
std::string SceneManager::GetSceneNameByBuildIndex(int buildIndex) {
    const auto& list = SceneLoader::BuildList();
    return buildIndex >= 0 && buildIndex < static_cast<int>(list.size()) ? list[buildIndex] : std::string();
}

// The index isn't checked yet; a bad one shows up later in the operation's error.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    M().pending.push_back({buildIndex, op});
    return op;
}

Scene& SceneManager::LoadScene(int buildIndex) {
    if (Lifecycle::inFrame())
        throw std::logic_error("LoadScene replaces the scene at once and cannot run inside a frame; use "
                               "LoadSceneAsync");
    CheckBuildIndex(buildIndex);
    const std::string& name = SceneLoader::BuildList()[buildIndex];
    auto scene = SceneLoader::LoadFile("scenes/" + name + ".json", name, buildIndex);
    return Activate(std::move(scene));
}

Scene& SceneManager::CreateEmptyScene(std::string name, int buildIndex) {
    if (Lifecycle::inFrame())
        throw std::logic_error("CreateEmptyScene cannot run inside a frame");
    return Activate(std::make_unique<Scene>(std::move(name), buildIndex, std::string()));
}

/// Frame-loop side: performs the loads requested since the last frame, in request order (a later
/// request replaces the scene an earlier one loaded in the same frame).
void ProcessPendingSceneLoads() {
    // The queue is emptied before any load runs, so a request made by a callback goes into the
    // fresh list and waits for the next call without disturbing this loop.
    auto pending = std::move(M().pending);
    M().pending.clear();
    for (auto& p : pending) {
        std::unique_ptr<Scene> scene;
        try {
            CheckBuildIndex(p.buildIndex);
            const std::string& name = SceneLoader::BuildList()[p.buildIndex];
            scene = SceneLoader::LoadFile("scenes/" + name + ".json", name, p.buildIndex);
        } catch (const std::exception& e) {
            // The player stays where they were; the run still ends with a failure status.
            p.op->error = e.what();
            Application::ReportError(std::string("scene load failed: ") + e.what());
        }
        // Null after a failed load, in which case nothing is unloaded.
        if (scene)
            Activate(std::move(scene));
        // Set after a failure too, so whoever waits must look at error as well. The completion
        // callback comes after the new scene has woken.
        p.op->isDone = true;
        p.op->progress = 1.0f;
        if (p.op->completed)
            Failures::Guard("scene-load completion", [&] { p.op->completed(*p.op); });
    }
}

bool HasPendingSceneLoads() {
    return !M().pending.empty();
}

void UnloadAllScenes() {
    UnloadAll();
}

Scene* SceneManager::GetActiveScene() {
    auto& s = Lifecycle::scenes();
    return s.empty() ? nullptr : s.back().get();
}

// A snapshot of non-owning pointers; each is valid until its scene is unloaded.
std::vector<Scene*> SceneManager::loadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : Lifecycle::scenes())
        out.push_back(s.get());
    return out;
}

int SceneManager::AddSceneUnloaded(std::function<void(Scene&)> handler) {
    int token = ++M().nextToken;
    M().unloaded[token] = std::move(handler);
    return token;
}

// An unknown or already removed token is ignored.
void SceneManager::RemoveSceneUnloaded(int token) {
    M().unloaded.erase(token);
}

namespace {
// Depth first, with a node tested before its children. A node being destroyed, or an inactive one
// when those are excluded, hides its whole subtree, so activeSelf is enough: the search only gets
// below active ancestors.
Node* FindIn(Node& n, std::string_view name, bool includeInactive) {
    if (n.IsDestroying() || (!includeInactive && !n.activeSelf()))
        return nullptr;
    if (n.name() == name)
        return &n;
    for (std::size_t i = 0; i < n.childCount(); ++i)
        if (Node* f = FindIn(*n.GetChild(i), name, includeInactive))
            return f;
    return nullptr;
}
} // namespace

Node* SceneManager::FindNode(std::string_view name, bool includeInactive) {
    for (Scene* s : loadedScenes())
        for (Node* r : s->roots())
            if (Node* f = FindIn(*r, name, includeInactive))
                return f;
    return nullptr;
}

// Only marks the node; null is ignored.
void SceneManager::Destroy(Node* node) {
    if (node)
        Lifecycle::MarkDestroyed(*node);
}

void SceneManager::Destroy(Behaviour* component) {
    if (component)
        Lifecycle::MarkDestroyed(*component);
}

Node* SceneManager::Instantiate(const Prefab& prefab, Node* parent) {
    Scene* scene = parent ? parent->scene() : GetActiveScene();
    if (!scene)
        throw std::logic_error("Instantiate: no scene is loaded");
    Node* n = nullptr;
    {
        // The count must be back down before WakeSubtree, and the catch block lowers it on
        // failure, or waking would stay suspended for good.
        ++Lifecycle::suspendWake();
        try {
            n = SceneLoader::BuildPrefab(prefab, *scene, parent);
        } catch (...) {
            --Lifecycle::suspendWake();
            throw;
        }
        --Lifecycle::suspendWake();
    }
    Lifecycle::WakeSubtree(*n);
    return n;
}

Node* SceneManager::Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation, Node* parent) {
    Scene* scene = parent ? parent->scene() : GetActiveScene();
    if (!scene)
        throw std::logic_error("Instantiate: no scene is loaded");
    ++Lifecycle::suspendWake();
    Node* n = nullptr;
    try {
        n = SceneLoader::BuildPrefab(prefab, *scene, parent);
    } catch (...) {
        --Lifecycle::suspendWake();
        throw;
    }
    --Lifecycle::suspendWake();
    // Placed before waking, so callbacks see the requested position and rotation and not the
    // prefab's own.
    n->SetPosition(position);
    n->SetRotation(rotation);
    Lifecycle::WakeSubtree(*n);
    return n;
}

// Dropped requests are not completed: their operations never get isDone from here.
void ResetSceneManager() {
    M().pending.clear();
    M().unloaded.clear();
}

} // namespace NorvikEngine::Host
