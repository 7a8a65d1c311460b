// Registers the car-input and traffic-driver components with the host's component registry under their class
// names, so that scene and prefab files place them with their authored settings.
#include "visuals/VisualsComponents.h"

#include "visuals/CarInputController.h"
#include "visuals/TrafficDriver.h"

#include "host/scene/ComponentRegistry.h"

namespace NorvikEngine::Visuals {

using Host::SettingsReader;

// Each call pairs a class name with a reader that fills a new component's members from the
// authored settings. The quoted names are what scene and prefab files contain, so renaming a
// member here is harmless, while renaming a key cuts off existing files.
void RegisterCarInputComponents() {
    using Host::ComponentRegistry;
    ComponentRegistry::Register<MobileInputButton>("MobileInputButton",
                                                   &NorvikEngine::Host::ReadButtonSettings);
    ComponentRegistry::Register<CarInputController>(
        "CarInputController", [](CarInputController& c, const SettingsReader& r) {
            r.Read("SteerInputSpeed", c.SteerInputSpeed);
            // Button references point at other components. A slot that is still null after loading
            // can be filled later through AdoptTouchButtons, which leaves authored ones alone.
            r.ReadComponent("throttleInput", c._throttleInput);
            r.ReadComponent("brakeInput", c._brakeInput);
            r.ReadComponent("steeringLeftInput", c._steeringLeftInput);
            r.ReadComponent("steeringRightInput", c._steerinRightInput);
        });
    ComponentRegistry::Register<TrafficRoute>("TrafficRoute", [](TrafficRoute& t, const SettingsReader& r) {
        r.Read("points", t.points);
        r.ReadComponents("cars", t.cars);
    });
    ComponentRegistry::Register<TrafficDriver>("TrafficDriver",
                                               [](TrafficDriver& d, const SettingsReader& r) {
                                                   r.Read("cruiseSpeed", d.cruiseSpeed);
                                                   // The key is flat in the file although the value
                                                   // lives in the nested tuning struct.
                                                   r.Read("lookAhead", d.tuning.lookAhead);
                                               });
    ComponentRegistry::Register<CarPaint>(
        "CarPaint", [](CarPaint& p, const SettingsReader& r) { r.Read("color", p.color); });
}

// Registers both groups of components. It has to run before a scene or prefab that names them is
// loaded.
void RegisterComponents() {
    RegisterCarInputComponents();
    RegisterPresentationComponents();
}

} // namespace NorvikEngine::Visuals
