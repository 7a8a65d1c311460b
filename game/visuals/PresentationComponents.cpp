// Registers the presentation's components (car audio, wheel effects and skid marks, gauges, the
// soft bodies' debug view) with the host's component registry under their class names, so that
// scene and prefab files place them with their authored settings. The settings keep the members'
// names.
#include "visuals/VisualsComponents.h"

#include "visuals/AnalogGauge.h"
#include "visuals/AudioManager.h"
#include "visuals/CarAudioController.h"
#include "visuals/CarShadow.h"
#include "visuals/LatticeDebugView.h"
#include "visuals/Skidmarks.h"
#include "visuals/SkidmarksManager.h"
#include "visuals/SpeedometerController.h"
#include "visuals/Turntable.h"
#include "visuals/WheelView.h"

#include "host/scene/ComponentRegistry.h"

namespace NorvikEngine::Visuals {

// The readers below copy authored values into public members and, Skidmarks apart, test no ranges
// themselves. Keys are matched as text, so a renamed key must be changed in the scene and prefab
// files too.
void RegisterPresentationComponents() {
    using Host::ComponentRegistry;
    using Host::SettingsReader;

    // Nothing to author: the colours, full strain and marker size are constants of the class.
    ComponentRegistry::Register<LatticeDebugView>("LatticeDebugView",
                                                  [](LatticeDebugView&, const SettingsReader&) {});
    ComponentRegistry::Register<AudioManager>("AudioManager", [](AudioManager& m, const SettingsReader& r) {
        // The pool size limits how many crashes can overlap: a crash that finds each source busy
        // stays silent. CarAudioController puts its own clip on a source before playing it, so
        // audioClip is not what a crash sounds like.
        r.Read("audioSourcesCount", m.audioSourcesCount);
        r.ReadAsset("audioClip", m.audioClip);
    });
    ComponentRegistry::Register<CarAudioController>("CarAudioController",
                                                    [](CarAudioController& c, const SettingsReader& r) {
                                                        // Both speeds are compared with the body speed of
                                                        // the previous frame, because the impact itself has
                                                        // already slowed the car when its hits are read.
                                                        r.Read("minVelocity", c.minVelocity);
                                                        r.Read("maxVelocity", c.maxVelocity);
                                                        // A hit must exceed minForce to sound, and one whose
                                                        // slip equals maxSlip is already passed over.
                                                        r.Read("minForce", c.minForce);
                                                        r.Read("maxForce", c.maxForce);
                                                        r.Read("maxSlip", c.maxSlip);
                                                        r.Read("minDistance", c.minDistance);
                                                        // Scales how much of the clip's start a weak crash
                                                        // skips. With the default limits, 10000 N at 100 m/s
                                                        // gives (1 - 0.5 · 0.5) · 1 = 0.75 s, while a crash
                                                        // at both maxima starts at 0.
                                                        r.Read("timeClip", c.timeClip);
                                                        // OnInit takes the clip's length once, so the clip
                                                        // has to be in place by then; one swapped in later
                                                        // would keep the old length for its end time.
                                                        r.ReadAsset("sound1", c.sound1);
                                                        r.Read("crashForceCurve", c.crashForceCurve);
                                                    });
    // Needs no settings: Start looks for the soft body among the parents if none is set, and
    // copies the material from the renderer on its own node.
    ComponentRegistry::Register<CarShadow>("CarShadow", [](CarShadow&, const SettingsReader&) {});
    ComponentRegistry::Register<Turntable>("Turntable", [](Turntable& t, const SettingsReader& r) {
        r.Read("degreesPerSecond", t.degreesPerSecond);
    });
    ComponentRegistry::Register<Skidmarks>("Skidmarks", [](Skidmarks& s, const SettingsReader& r) {
        r.Read("maxMarks", s.maxMarks);
        r.Read("groundOffset", s.groundOffset);
        r.Read("minDistance", s.minDistance);
        // Mark numbers are reduced modulo maxMarks to find their slot, so zero would divide by
        // zero. Skidmarks raises a smaller value to 1 itself, but here the mistake in the authored
        // file gets reported.
        if (s.maxMarks < 1)
            r.Fail("maxMarks", "must be at least 1");
    });
    ComponentRegistry::Register<SkidmarksManager>("SkidmarksManager",
                                                  [](SkidmarksManager& m, const SettingsReader& r) {
                                                      r.ReadAssets("skidmarkTemplates", m.skidmarkTemplates);
                                                  });
    // The wheel point is a node reference, whereas the clip and the particle template are assets.
    ComponentRegistry::Register<WheelView>("WheelView", [](WheelView& w, const SettingsReader& r) {
        r.ReadNode("wheelPoint", w.wheelPoint);
        r.ReadAsset("skidClip", w.skidClip);
        r.ReadAsset("particlesTemplate", w.particlesTemplate);
    });
    // Start and end angle are read as given, with no check of their order or of maxValue.
    ComponentRegistry::Register<AnalogGauge>("AnalogGauge", [](AnalogGauge& g, const SettingsReader& r) {
        r.Read("startAngle", g.startAngle);
        r.Read("endAngle", g.endAngle);
        r.Read("maxValue", g.maxValue);
        r.Read("needleSmoothing", g.needleSmoothing);
        r.Read("lockAtStart", g.lockAtStart);
        r.Read("lockAtEnd", g.lockAtEnd);
    });
    ComponentRegistry::Register<SpeedometerController>("SpeedometerController",
                                                       [](SpeedometerController& s, const SettingsReader& r) {
                                                           // The gauge, icon and text are links to other
                                                           // components, so those must be placed along with
                                                           // this one.
                                                           r.ReadComponent("rpmGauge", s.rpmGauge);
                                                           r.ReadComponent("gearIcon", s.gearIcon);
                                                           r.ReadComponent("speedText", s.speedText);
                                                           r.Read("speedDamping", s.speedDamping);
                                                           r.Read("rpmDamping", s.rpmDamping);
                                                           r.ReadAssets("gearImages", s.gearImages);
                                                       });
}

} // namespace NorvikEngine::Visuals
