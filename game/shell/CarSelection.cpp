/*
 * Shows one car of a list at a time. Both buttons go through Select, which switches the models,
 * label and blocker, then updates the buttons and notifies the listener.
 */
#include "shell/CarSelection.h"

#include <stdexcept>
#include <string>

namespace NorvikEngine::Shell {

void CarShopItem::Select(bool selected) {
    if (carObj)
        carObj->SetActive(selected);
}

void CarSelection::Awake() {
    _bindings.Bind(nextButton, [this] { OnNext(); });
    _bindings.Bind(prevButton, [this] { OnPrev(); });
}

void CarSelection::Select(int index) {
    // Checked before anything changes, so a bad index leaves the current car shown.
    if (index < 0 || index >= static_cast<int>(items.size()))
        throw std::out_of_range("CarSelection: car " + std::to_string(index) + " is not in the list of " +
                                std::to_string(items.size()) + " cars");
    currentSelected = index;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i])
            items[i]->Select(static_cast<int>(i) == index);
    // A null entry can still be selected: it gives an empty label and no blocker.
    const CarShopItem* item = items[static_cast<std::size_t>(index)];
    if (carNameLabel)
        carNameLabel->text = item ? item->CarLabel() : std::string();
    if (blocker)
        blocker->SetActive(item && item->IsComming);
    RefreshInteractivity();
    if (onSelected)
        onSelected(index);
}

void CarSelection::RefreshInteractivity() {
    // With three cars, index 2 hides next and index 0 hides previous, which keeps clicks inside
    // Select's range.
    if (nextButton)
        nextButton->node().SetActive(currentSelected + 1 < static_cast<int>(items.size()));
    if (prevButton)
        prevButton->node().SetActive(currentSelected - 1 >= 0);
}

} // namespace NorvikEngine::Shell
