// Scenes and the scene manager: the loaded scene's root nodes, loading by build index (the build
// list in assets/scenes/build.json; index 0 is the menu), the scene-unloaded event, finding nodes
// and components across the loaded scenes, instantiating prefabs and destroying (deferred to the
// end of the frame).
#pragma once

#include "host/scene/Node.h"
#include "host/scene/Prefab.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace NorvikEngine::Host {

class Scene {
public:
    Scene(std::string name, int buildIndex, std::string path);
    ~Scene();

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    /// Scene file the scene came from, relative to the assets folder (empty for a built scene).
    const std::string& path() const { return _path; }
    bool isLoaded() const { return _loaded; }

    /// A new root node (appended after the existing roots).
    Node* CreateNode(std::string name);
    std::size_t rootCount() const { return _roots.size(); }
    Node* GetRoot(std::size_t index) const { return _roots.at(index).get(); }
    std::vector<Node*> roots() const;

private:
    friend class Node;
    friend class SceneManager;
    friend class SceneLoader;
    friend class Lifecycle;
    std::string _name;
    int _buildIndex;
    std::string _path;
    bool _loaded = false;
    std::vector<std::unique_ptr<Node>> _roots;
};

/// One pending asynchronous load. `isDone` turns true in the frame in which the new scene has
/// replaced the old one; `progress` is 0 until then, 1 after.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
    /// Set when the load failed (the old scene then stays loaded); the message names the file,
    /// node and field.
    std::string error;
    /// Runs once when the operation completes (successfully or not), after the new scene's
    /// components have woken.
    std::function<void(AsyncOperation&)> completed;
};

class SceneManager {
public:
    /// Number of scenes in the build list.
    static int sceneCountInBuildSettings();
    /// Scene name at a build index ("" when out of range).
    static std::string GetSceneNameByBuildIndex(int buildIndex);

    /// Starts loading the scene with this build index, replacing the loaded scene. At the start of
    /// the next frame the file is read and built; if that succeeds the old scene is unloaded (its
    /// components get OnDestroy, then the unloaded event fires) and the new one takes its place.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// Loads and switches at once (tests and the executable's start-up). Throws SceneLoadError.
    static Scene& LoadScene(int buildIndex);
    /// Replaces the loaded scene with an empty one (tests and built scenes).
    static Scene& CreateEmptyScene(std::string name = "Untitled", int buildIndex = -1);

    static Scene* GetActiveScene();
    static std::vector<Scene*> loadedScenes();

    /// Subscribers to the unloaded event; returns a token for RemoveSceneUnloaded.
    static int AddSceneUnloaded(std::function<void(Scene&)> handler);
    static void RemoveSceneUnloaded(int token);

    /// First node with this name in the loaded scenes, hierarchy order; active ones only unless
    /// asked.
    static Node* FindNode(std::string_view name, bool includeInactive = false);
    template <class T> static T* FindObjectOfType(bool includeInactive = false) {
        for (Scene* s : loadedScenes())
            for (Node* r : s->roots())
                if (T* t = r->GetComponentInChildren<T>(includeInactive))
                    return t;
        return nullptr;
    }
    template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> out;
        for (Scene* s : loadedScenes())
            for (Node* r : s->roots()) {
                auto part = r->GetComponentsInChildren<T>(includeInactive);
                out.insert(out.end(), part.begin(), part.end());
            }
        return out;
    }

    /// Marks a node (with its subtree) or a component for destruction at the end of the frame.
    static void Destroy(Node* node);
    static void Destroy(Behaviour* component);

    /// A copy of a prefab under `parent` (null: a root of the active scene); its components wake
    /// at once when it is active.
    static Node* Instantiate(const Prefab& prefab, Node* parent = nullptr);
    static Node* Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                             Node* parent = nullptr);
};

} // namespace NorvikEngine::Host
