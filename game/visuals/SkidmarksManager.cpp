/*
 * Static calls reach the one live manager through _instance; with none, adding returns -1 and
 * cleaning does nothing. Awake builds skidmarks in template order, so a ground index picks the
 * template and its mesh alike. Callers keep their own strip by passing back the number they were
 * given, but _lastGroundIndex is a single value shared by all callers.
 */
#include "visuals/SkidmarksManager.h"

#include <stdexcept>
#include <string>

namespace NorvikEngine::Visuals {

// Clears the pointer only while it still names this object, so a manager that woke later stays
// registered.
SkidmarksManager::~SkidmarksManager() {
    if (_instance == this)
        _instance = nullptr;
}

void SkidmarksManager::Awake() {
    _instance = this;
    for (std::size_t i = 0; i < skidmarkTemplates.size(); ++i) {
        const auto& tpl = skidmarkTemplates[i];
        // An empty slot throws instead of being skipped, since skipping it would shift every later
        // ground index.
        if (!tpl)
            throw std::runtime_error("SkidmarksManager: template " + std::to_string(i) + " is empty");
        Host::Node* n = Host::SceneManager::Instantiate(*tpl, Host::Vector3::zero(),
                                                        Host::Quaternion::identity(), &node());
        n->SetName(tpl->name() + "_" + std::to_string(i));
        auto* marks = n->GetComponentInChildren<Skidmarks>(true);
        if (!marks)
            throw std::runtime_error("SkidmarksManager: template " + std::to_string(i) + " ('" + tpl->name() +
                                     "') has no Skidmarks component");
        skidmarks.push_back(marks);
    }
    skidmarksIndexes.assign(skidmarks.size(), -1);
}

void SkidmarksManager::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

int SkidmarksManager::AddSkidMark(Host::Vector3 pos, Host::Vector3 normal, float intensity, float width,
                                  int lastIndex, int groundIndex) {
    return _instance ? _instance->InternalAddSkidMark(pos, normal, intensity, width, lastIndex, groundIndex)
                     : -1;
}

int SkidmarksManager::InternalAddSkidMark(Host::Vector3 pos, Host::Vector3 normal, float intensity,
                                          float width, int lastIndex, int groundIndex) {
    // A new ground kind restarts the strip: the first mark on it is dropped so no quad joins two
    // meshes.
    if (groundIndex != _lastGroundIndex) {
        // After marks on ground 0, a call for ground 1 stores 1 and returns -1; passing that -1
        // back starts a fresh strip on ground 1.
        _lastGroundIndex = groundIndex;
        return -1;
    }
    // Checked after the change is remembered, so returning from an out-of-range ground also costs
    // one dropped mark.
    if (groundIndex < 0 || groundIndex >= static_cast<int>(skidmarks.size()))
        return -1;
    const int result = skidmarks[static_cast<std::size_t>(groundIndex)]->AddSkidMark(pos, normal, intensity,
                                                                                     width, lastIndex);
    skidmarksIndexes[static_cast<std::size_t>(groundIndex)] = result;
    return result;
}

void SkidmarksManager::CleanSkidmarks() {
    if (!_instance)
        return;
    for (Skidmarks* m : _instance->skidmarks) {
        m->numMarks = 0;
        m->updated = true;
    }
}

void SkidmarksManager::CleanSkidmarks(int index) {
    if (!_instance || index < 0 || index >= static_cast<int>(_instance->skidmarks.size()))
        return;
    Skidmarks* m = _instance->skidmarks[static_cast<std::size_t>(index)];
    m->numMarks = 0;
    m->updated = true;
}

} // namespace NorvikEngine::Visuals
