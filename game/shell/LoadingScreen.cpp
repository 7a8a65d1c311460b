#include "shell/LoadingScreen.h"

#include "host/Time.h"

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
    if (!progressBar && buildMissingWidgets)
        BuildOverlay();
}

void LoadingScreen::BuildOverlay() {
    Host::Node& root = node();
    if (!root.GetComponentInParent<Host::Canvas>())
        root.AddComponent<Host::Canvas>()->sortingOrder = 100; // over the HUD, and takes its taps
    auto* backdrop = AddWidget<Host::Panel>(root, "Backdrop", {0.0f, 0.0f}, {});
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
    if (progressBar)
        progressBar->fillAmount = timer * (1.0f / kDuration);
}

void LoadingScreen::Deactivate() {
    node().SetActive(false);
}

} // namespace NorvikEngine::Shell
