// The garage's car showroom: one CarShopItem per car (its name and the scene object showing its
// model), browsed with next and previous buttons. A car announced but not yet available is
// covered by a blocker. Browsing does not store the choice.
#pragma once

#include "shell/MainMenuBindings.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace NorvikEngine::Shell {

class CarShopItem : public Host::Behaviour {
public:
    bool IsComming = false;       ///< announced, not yet available
    std::string carLabel;         ///< the car's name
    Host::Node* carObj = nullptr; ///< shows the car's model

    const std::string& CarLabel() const { return carLabel; }
    void Select(bool selected);
};

class CarSelection : public Host::Behaviour {
public:
    Host::Button* nextButton = nullptr;
    Host::Button* prevButton = nullptr;
    Host::Node* blocker = nullptr; ///< drawn over unavailable cars
    Host::Text* carNameLabel = nullptr;
    std::vector<CarShopItem*> items;
    int currentSelected = 0;
    /// Told the index each time a car is shown (the garage shows Play only for a drivable car).
    std::function<void(int)> onSelected;

    /// Shows car `index`; std::out_of_range when there is no such car.
    void Select(int index);
    void RefreshInteractivity();
    void OnNext() { Select(currentSelected + 1); }
    void OnPrev() { Select(currentSelected - 1); }

protected:
    void Awake() override;
    void OnDestroy() override { _bindings.Clear(); }

private:
    ClickBindings _bindings;
};

} // namespace NorvikEngine::Shell
