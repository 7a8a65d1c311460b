// The host's own component types and their authored settings.
#include "host/app/BuiltinComponents.h"

#include "host/app/InputProbe.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/components/UI.h"
#include "host/devices/Input.h"
#include "host/scene/ComponentRegistry.h"

namespace NorvikEngine::Host {

namespace {
// Registers the host's component types by name, most of them with a function that copies authored
// settings into the component. Each such function receives the component and a SettingsReader and
// pulls its fields one by one; plain values, assets and component references go through different
// reader calls. ReadEnum turns an authored word into an enumerator for the two settings that are a
// choice among names.
template <class T>
T ReadEnum(const SettingsReader& r, const char* field, std::initializer_list<const char*> names, T def) {
    std::string s;
    r.Read(field, s);
    // An absent field gives the default, so only a field that is present but matches no name
    // counts as an error.
    if (!r.Has(field))
        return def;
    int i = 0;
    for (const char* n : names) {
        // The position in the list becomes the enumerator's value, so the names must stand in the
        // order of the enum, starting from 0: "radial360" is third and gives 2. The comparison is
        // exact, so "Left" does not match "left".
        if (s == n)
            return static_cast<T>(i);
        ++i;
    }
    std::string all;
    for (const char* n : names)
        all += (all.empty() ? "" : ", ") + std::string(n);
    // No return follows, so this relies on Fail not coming back. For fillMethod the message ends
    // in "horizontal, vertical, radial360".
    r.Fail(field, "expected one of " + all);
}
} // namespace

// The strings are what authored data is matched against, and they need not equal the member names:
// "mesh" fills sharedMesh and "terrain" fills terrainData. Renaming a member is therefore harmless
// to the data, while changing a string breaks existing scenes.
void RegisterBuiltinComponents() {
    ComponentRegistry::Register<Camera>("Camera", [](Camera& c, const SettingsReader& r) {
        r.Read("fieldOfView", c.fieldOfView);
        r.Read("nearClipPlane", c.nearClipPlane);
        r.Read("farClipPlane", c.farClipPlane);
        r.Read("backgroundColor", c.backgroundColor);
        r.Read("depth", c.depth);
    });
    ComponentRegistry::Register<Light>("Light", [](Light& l, const SettingsReader& r) {
        r.Read("color", l.color);
        r.Read("intensity", l.intensity);
    });
    ComponentRegistry::Register<MeshFilter>(
        "MeshFilter", [](MeshFilter& m, const SettingsReader& r) { r.ReadAsset("mesh", m.sharedMesh); });
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer", [](MeshRenderer& m, const SettingsReader& r) {
        r.ReadAssets("materials", m.sharedMaterials);
        r.Read("castShadows", m.castShadows);
        r.Read("sortingOrder", m.sortingOrder);
        if (r.Has("localBounds")) {
            std::vector<Vector3> b;
            r.Read("localBounds", b);
            // The size is checked before b[0] and b[1] are used, so a list of one or three vectors
            // fails. [[0, 1, 0], [2, 2, 4]] gives a box centred at y = 1 with a size of 4 along z.
            if (b.size() != 2)
                r.Fail("localBounds", "expected [centre, size]");
            // Set only when the field is present; the flag tells authored bounds from the
            // untouched default.
            m.hasLocalBounds = true;
            m.localBounds = Bounds(b[0], b[1]);
        }
    });
    ComponentRegistry::Register<Terrain>(
        "Terrain", [](Terrain& t, const SettingsReader& r) { r.ReadAsset("terrain", t.terrainData); });
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem",
                                                [](ParticleSystem& p, const SettingsReader& r) {
                                                    r.Read("emissionEnabled", p.emissionEnabled);
                                                    r.Read("rateOverTime", p.rateOverTime);
                                                    r.Read("startLifetime", p.startLifetime);
                                                    r.Read("startSpeed", p.startSpeed);
                                                    r.Read("startSize", p.startSize);
                                                    r.Read("startColor", p.startColor);
                                                    r.Read("gravityModifier", p.gravityModifier);
                                                    r.Read("maxParticles", p.maxParticles);
                                                    r.Read("playOnAwake", p.playOnAwake);
                                                });
    ComponentRegistry::Register<AudioSource>("AudioSource", [](AudioSource& a, const SettingsReader& r) {
        r.ReadAsset("clip", a.clip);
        r.Read("loop", a.loop);
        r.Read("playOnAwake", a.playOnAwake);
        r.Read("mute", a.mute);
        r.Read("volume", a.volume);
        r.Read("pitch", a.pitch);
        r.Read("spatialBlend", a.spatialBlend);
        r.Read("minDistance", a.minDistance);
        r.Read("maxDistance", a.maxDistance);
        r.Read("dopplerLevel", a.dopplerLevel);
    });
    // Registered without a settings function, since it reads no fields of its own.
    ComponentRegistry::Register<AudioListener>("AudioListener");
    ComponentRegistry::Register<Canvas>("Canvas", [](Canvas& c, const SettingsReader& r) {
        r.Read("referenceResolution", c.referenceResolution);
        r.Read("sortingOrder", c.sortingOrder);
    });
    ComponentRegistry::Register<Image>("Image", [](Image& i, const SettingsReader& r) {
        // The settings shared by UI elements are read first, then the ones particular to this
        // type; the other UI types registered with a lambda here, apart from Canvas, do the same.
        ReadUIElementSettings(i, r);
        r.Read("color", i.color);
        r.ReadAsset("sprite", i.sprite);
        r.Read("filled", i.filled);
        // The result is assigned even when the field is absent, so the default named here
        // overrides whatever the class starts with.
        i.fillMethod =
            ReadEnum(r, "fillMethod", {"horizontal", "vertical", "radial360"}, Image::FillMethod::Horizontal);
        r.Read("fillAmount", i.fillAmount);
    });
    ComponentRegistry::Register<Panel>("Panel", [](Panel& p, const SettingsReader& r) {
        ReadUIElementSettings(p, r);
        r.Read("color", p.color);
        r.Read("modal", p.modal);
    });
    ComponentRegistry::Register<Text>("Text", [](Text& t, const SettingsReader& r) {
        ReadUIElementSettings(t, r);
        r.Read("text", t.text);
        r.Read("fontSize", t.fontSize);
        r.Read("color", t.color);
        t.alignment = ReadEnum(r, "alignment", {"left", "center", "right"}, Text::Alignment::Center);
    });
    ComponentRegistry::Register<Button>("Button", &ReadButtonSettings);
    ComponentRegistry::Register<Slider>("Slider", [](Slider& s, const SettingsReader& r) {
        ReadUIElementSettings(s, r);
        r.Read("minValue", s.minValue);
        r.Read("maxValue", s.maxValue);
        r.Read("interactable", s.interactable);
        r.Read("fillColor", s.fillColor);
        r.Read("backgroundColor", s.backgroundColor);
        // The value goes through a setter rather than a member, hence the local copy. It starts as
        // the slider's current value, which is what gets set again if Read leaves it alone. This
        // comes after minValue and maxValue so that the authored range is in place when the value
        // is set.
        float v = s.value();
        r.Read("value", v);
        s.SetValueWithoutNotify(v);
    });
    ComponentRegistry::Register<DragArea>(
        "DragArea", [](DragArea& d, const SettingsReader& r) { ReadUIElementSettings(d, r); });
    // The buttons are other components rather than assets or plain values, so they are read with
    // ReadComponents.
    ComponentRegistry::Register<InputProbe>(
        "InputProbe", [](InputProbe& p, const SettingsReader& r) { r.ReadComponents("buttons", p.buttons); });
}

} // namespace NorvikEngine::Host
