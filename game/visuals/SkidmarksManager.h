// SkidmarksManager: the wheels' entry point for skid marks. It owns one Skidmarks mesh per kind of
// ground, made from authored templates when it is created, and restarts a wheel's strip when the
// ground kind changes.
#pragma once

#include "visuals/Skidmarks.h"

#include "host/core/Math.h"
#include "host/scene/Node.h"
#include "host/scene/Scene.h"

#include <memory>
#include <vector>

namespace NorvikEngine::Visuals {

class SkidmarksManager : public Host::Behaviour {
public:
    std::vector<std::shared_ptr<Host::Prefab>> skidmarkTemplates; ///< one per ground kind
    std::vector<Skidmarks*> skidmarks;                            ///< their instances
    std::vector<int> skidmarksIndexes;                            ///< last mark number per ground kind
    int _lastGroundIndex = 0;

    ~SkidmarksManager() override;

    static SkidmarksManager* instance() { return _instance; }
    /// Adds a mark on ground kind `groundIndex`; returns the mark number, `lastIndex` when merged,
    /// or -1 (refused, no manager, or the first mark after a change of ground kind).
    static int AddSkidMark(Host::Vector3 pos, Host::Vector3 normal, float intensity, float width,
                           int lastIndex, int groundIndex);
    /// Empties every mark mesh, or one.
    static void CleanSkidmarks();
    static void CleanSkidmarks(int index);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int InternalAddSkidMark(Host::Vector3 pos, Host::Vector3 normal, float intensity, float width,
                            int lastIndex, int groundIndex);
    static inline SkidmarksManager* _instance = nullptr;
};

} // namespace NorvikEngine::Visuals
