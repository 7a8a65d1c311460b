/*
 * Lets the player pick a track tile and start that track. A click runs from the tile through the
 * callback set by Init to LevelMapSelection::OnSelected, which records the id and passes it to the
 * tiles so that they update their borders. OnFinish hands the recorded id to the callback given to
 * Show.
 */
#include "shell/MapSelection.h"

namespace NorvikEngine::Shell {

void LevelMapItem::Select(bool selected) {
    if (borderImage)
        borderImage->color = selected ? selectedColor : normalColor;
}

void LevelMapItem::OnPointerClick(const Host::PointerEventData&) {
    if (_selectAction)
        _selectAction(mapId);
}

void LevelMapSelection::Awake() {
    for (LevelMapItem* item : _items)
        if (item) {
            item->Init([this](int id) { OnSelected(id); });
            _boundItems.push_back(item);
        }
    _bindings.Bind(_finishButton, [this] { OnFinish(); });
    _bindings.Bind(_backButton, [this] { OnBack(); });
}

void LevelMapSelection::OnDestroy() {
    // Items that outlive the selection must not call back into it.
    for (auto& ref : _boundItems)
        if (LevelMapItem* item = ref.get())
            item->_selectAction = {};
    _boundItems.clear();
    _bindings.Clear();
}

void LevelMapSelection::Show(int currentLevelSelection, MapCallback callBack, std::function<void()> onBack) {
    // An id that no tile has highlights nothing, yet it stays the current choice until a tile is
    // clicked.
    OnSelected(currentLevelSelection);
    _callBack = std::move(callBack);
    _backCallBack = std::move(onBack);
    node().SetActive(true);
}

void LevelMapSelection::OnBack() {
    // Once a track is starting there is no way back.
    if (_finishButton && !_finishButton->interactable)
        return;
    node().SetActive(false);
    if (_backCallBack)
        _backCallBack();
}

void LevelMapSelection::OnSelected(int mapId) {
    _currentSelectedId = mapId;
    for (LevelMapItem* item : _items)
        if (item)
            item->OnSelected(mapId);
}

void LevelMapSelection::OnFinish() {
    // Disabled before the callback runs, so further taps cannot start a second load and OnBack
    // sees that a track is starting.
    if (_finishButton)
        _finishButton->interactable = false;
    if (_callBack)
        _callBack(_currentSelectedId);
}

} // namespace NorvikEngine::Shell
