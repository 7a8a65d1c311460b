// Internal to the host layer: the lifecycle driver that delivers Awake / OnEnable / Start /
// Update / LateUpdate / OnEndOfFrame / OnDisable / OnDestroy, the deferred-destruction queue and
// the loaded-scene list. Game code uses Node, Behaviour and SceneManager instead.
#pragma once

#include "host/scene/Node.h"
#include "host/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class Lifecycle {
public:
    /// While > 0, components added to nodes do not wake (a file is being built).
    static int& suspendWake();
    /// Wakes (Awake, then OnEnable when enabled) every component of the subtree that is active
    /// in the hierarchy and not yet awake, in hierarchy order; delivers OnEnable to awake,
    /// enabled ones that have not had it.
    static void WakeSubtree(Node& node);
    /// Delivers OnDisable to every component of the subtree that had OnEnable.
    static void DisableSubtree(Node& node);
    static void Wake(Behaviour& b);
    static void Enable(Behaviour& b);
    static void Disable(Behaviour& b);

    /// Runs a component callback, reporting (not propagating) an exception as a failure (see
    /// Failures): the frame goes on when one component fails. Returns false when it threw.
    static bool Call(Behaviour& b, const char* what, void (Behaviour::*fn)());

    /// Components of the loaded scenes in hierarchy order (the snapshot a phase walks).
    static std::vector<Behaviour*> Snapshot();
    /// The snapshot by execution order, hierarchy order within one order (the per-frame phases).
    static std::vector<Behaviour*> OrderedSnapshot();

    static void RunStart();
    static void RunUpdate();
    static void RunLateUpdate();
    static void RunEndOfFrame();
    /// Destroys everything marked: OnDisable / OnDestroy, then frees it.
    static void FlushDestroyed();

    /// Marks for destruction (with the subtree for a node).
    static void MarkDestroyed(Node& node);
    static void MarkDestroyed(Behaviour& b);
    /// Destroys a whole scene at once (unloading): OnDisable and OnDestroy on every awake
    /// component in hierarchy order, then frees it.
    static void DestroyScene(std::unique_ptr<Scene> scene);
    /// Delivers OnDisable / OnDestroy to one subtree's components (before freeing it).
    static void NotifyDestroyed(Node& node);

    /// Unloads a scene: OnDisable / OnDestroy on its components, then `beforeFree` (the unloaded
    /// event), then frees it.
    static void UnloadScene(std::unique_ptr<Scene> scene, const std::function<void(Scene&)>& beforeFree);
    static void SetLoaded(Scene& scene, bool loaded) { scene._loaded = loaded; }

    /// Frees the children of `parent` (roots of `scene` when null) from index `keep` on, without
    /// callbacks: used for a half-built prefab instance, none of which has woken.
    static void DiscardUnwoken(Scene& scene, Node* parent, std::size_t keep);
    static void SetTypeName(Behaviour& b, std::string name) { b._typeName = std::move(name); }
    /// Sets the flag before the component has a node (no callbacks).
    static void SetEnabledSilently(Behaviour& b, bool value) { b._enabled = value; }

    static bool& inFrame();
    static std::vector<std::unique_ptr<Scene>>& scenes();
    static void Reset();
};

// Frame-loop side of the scene manager (host/scene/SceneManager.cpp).
void ProcessPendingSceneLoads();
bool HasPendingSceneLoads();
void UnloadAllScenes();
void ResetSceneManager();

} // namespace NorvikEngine::Host
