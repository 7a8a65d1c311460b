// Internal to the host layer: builds scenes and prefab instances from their JSON files.
//
// Scene file (assets/scenes/<name>.json):
//   {"nodes": [<node>...]}
// Node:
//   {"name": "Car", "active": true, "position": [x, y, z], "rotation": [x, y, z, w] | {"euler": [x, y, z]},
//    "scale": [x, y, z], "components": [<component>...], "children": [<node>...]}
//   or a prefab instance: {"prefab": "<name>", "name"?, "active"?, "position"?, "rotation"?, "scale"?,
//    "overrides": [{"path": "Body/Wheel", "name"?, "active"?, "position"?, "rotation"?, "scale"?,
//                   "components": {"<Type>" | "<Type>#<n>": {"enabled"?: bool, "settings": {...}}}}],
//    "components": [...], "children": [...]}   (added to the instance's root)
//   or a slot instance: the same with {"slot": "<slot name>"} in place of "prefab"; the game's
//    slot resolver names the prefab when the scene is built (the car the player chose).
// Component: {"type": "<registered name>", "enabled": true, "settings": {...}}
// Prefab file (assets/prefabs/<name>.json): {"root": <node>}
// Build list (assets/scenes/build.json): {"scenes": ["<scene file name without .json>", ...]}.
#pragma once

#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class SceneLoader {
public:
    /// Builds the scene of a file (relative to the assets folder) without waking anything; every
    /// reference is resolved. SceneLoadError on any problem (nothing is left behind).
    static std::unique_ptr<Scene> LoadFile(const std::string& relativePath, std::string name, int buildIndex);
    /// Builds a prefab instance under `parent` (or as a root of `scene`) without waking it.
    static Node* BuildPrefab(const Prefab& prefab, Scene& scene, Node* parent);
    /// Scene file names of the build list, in build-index order (SceneLoadError when unreadable).
    static const std::vector<std::string>& BuildList();
    /// Names the prefab that fills a slot; an empty name leaves the slot unfilled (a load error).
    using SlotResolver = std::function<std::string(const std::string& slot)>;
    static void SetSlotResolver(SlotResolver resolver);
    static void ResetBuildList();
};

} // namespace NorvikEngine::Host
