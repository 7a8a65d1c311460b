// Track selection: a list of track tiles (LevelMapItem, one per track scene build index) and a
// finish button that starts the chosen track once.
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/core/Math.h"
#include "host/scene/Node.h"

#include <functional>
#include <vector>

namespace NorvikEngine::Shell {

using MapCallback = std::function<void(int)>;

class LevelMapItem : public Host::Behaviour, public Host::PointerHandler {
public:
    int mapId = 0; ///< the track's scene build index
    Host::Image* borderImage = nullptr;
    Host::Color normalColor = Host::Color::white();
    Host::Color selectedColor{1.0f, 0.8f, 0.2f, 1.0f};
    MapCallback _selectAction;

    void Init(MapCallback callback) { _selectAction = std::move(callback); }
    void Select(bool selected);
    /// Selected exactly when `id` is this item's mapId.
    void OnSelected(int id) { Select(id == mapId); }

    void OnPointerClick(const Host::PointerEventData&) override;
};

class LevelMapSelection : public Host::Behaviour {
public:
    std::vector<LevelMapItem*> _items;
    Host::Button* _finishButton = nullptr;
    Host::Button* _backButton = nullptr; ///< closes the selection without starting a track
    MapCallback _callBack;
    std::function<void()> _backCallBack;
    int _currentSelectedId = 0;

    /// Pre-selects `currentLevelSelection`, keeps `callBack` for the finish (and `onBack` for the
    /// back button) and shows the selection.
    void Show(int currentLevelSelection, MapCallback callBack, std::function<void()> onBack = {});
    void OnSelected(int mapId);
    /// Starts the chosen track (once: the finish button stops taking taps).
    void OnFinish();
    /// Hides the selection and calls the back callback.
    void OnBack();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    ClickBindings _bindings;
    std::vector<Host::WeakRef<LevelMapItem>> _boundItems;
};

} // namespace NorvikEngine::Shell
