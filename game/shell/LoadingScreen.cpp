/*
 * Runs the loading overlay on game time: Awake builds widgets the scene lacks, Start schedules the
 * hide, and Update advances the bar and looks for load errors. The field errorText ties these
 * together. While it is null, Update keeps polling the world and the scheduled hide goes through;
 * once it is set, polling ends, Deactivate does nothing, and the overlay waits for the Continue
 * button.
 */
#include "shell/LoadingScreen.h"

#include "bridge/FWorld.h"

#include "host/core/Time.h"

namespace NorvikEngine::Shell {

namespace {
template <class T>
T* AddWidget(Host::Node& parent, const char* name, Host::Vector2 anchor, Host::Vector2 size) {
    Host::Node* n = parent.CreateChild(name);
    T* w = n->AddComponent<T>();
    w->rect.anchorMin = w->rect.anchorMax = w->rect.pivot = anchor;
    w->rect.sizeDelta = size;
    return w;
}
} // namespace

void LoadingScreen::Awake() {
    // A bar supplied by the scene skips the whole build, so such a scene must bring its own
    // backdrop and title too.
    if (!progressBar && buildMissingWidgets)
        BuildOverlay();
}

void LoadingScreen::BuildOverlay() {
    Host::Node& root = node();
    if (!root.GetComponentInParent<Host::Canvas>())
        root.AddComponent<Host::Canvas>()->sortingOrder = 100; // over the HUD, and takes its taps
    auto* backdrop = AddWidget<Host::Panel>(root, "Backdrop", {0.0f, 0.0f}, {});
    // Moving only anchorMax to the far corner stretches the panel over its parent, which is why it
    // was created with an empty size.
    backdrop->rect.anchorMax = {1.0f, 1.0f};
    backdrop->color = {0.06f, 0.07f, 0.1f, 1.0f};
    auto* title = AddWidget<Host::Text>(root, "Title", {0.5f, 0.5f}, {600.0f, 60.0f});
    title->rect.anchoredPosition = {0.0f, -40.0f};
    title->text = "Loading";
    title->fontSize = 40.0f;
    auto* track = AddWidget<Host::Image>(root, "BarBackground", {0.5f, 0.5f}, {600.0f, 14.0f});
    track->rect.anchoredPosition = {0.0f, 30.0f};
    track->color = {1.0f, 1.0f, 1.0f, 0.15f};
    track->raycastTarget = false;
    // Same size and position as the faint track, so the track shows where the bar is not yet
    // filled.
    progressBar = AddWidget<Host::Image>(root, "Bar", {0.5f, 0.5f}, {600.0f, 14.0f});
    progressBar->rect.anchoredPosition = {0.0f, 30.0f};
    progressBar->color = {1.0f, 0.55f, 0.1f, 1.0f};
    progressBar->filled = true;
    progressBar->fillMethod = Host::Image::FillMethod::Horizontal;
    progressBar->fillAmount = 0.0f;
    progressBar->raycastTarget = false;
}

void LoadingScreen::Start() {
    Invoke([this] { Deactivate(); }, kDuration);
}

void LoadingScreen::Update() {
    timer += Host::Time::deltaTime();
    // With kDuration at 2 s, a timer of 0.5 s gives a fill of 0.25 and 1 s gives 0.5.
    if (progressBar)
        progressBar->fillAmount = timer * (1.0f / kDuration);
    if (errorText == nullptr)
        ShowLoadErrors();
}

void LoadingScreen::ShowLoadErrors() {
    const Bridge::FWorld* world = Bridge::FWorld::instance();
    // Leaves errorText null, so the next Update asks again; the world may not exist yet in the
    // first frames.
    if (world == nullptr || world->loadErrors.empty())
        return;
    std::string text = "Parts of this track could not be loaded:";
    for (const std::string& e : world->loadErrors)
        text += "\n" + e;
    errorText = AddWidget<Host::Text>(node(), "LoadErrors", {0.5f, 0.5f}, {1200.0f, 240.0f});
    errorText->rect.anchoredPosition = {0.0f, 150.0f};
    errorText->text = std::move(text);
    errorText->fontSize = 20.0f;
    errorText->color = {1.0f, 0.45f, 0.4f, 1.0f};
    continueButton = AddWidget<Host::Button>(node(), "Continue", {0.5f, 0.5f}, {220.0f, 56.0f});
    continueButton->rect.anchoredPosition = {0.0f, 300.0f};
    continueButton->label = "Continue";
    // Hides the node directly, because Deactivate refuses to while errorText is set.
    continueButton->onClick.AddListener([this] { node().SetActive(false); });
}

void LoadingScreen::Deactivate() {
    // An overlay that shows errors waits for the player to read them.
    if (errorText == nullptr)
        node().SetActive(false);
}

} // namespace NorvikEngine::Shell
