#include "shell/LoadingScreen.h"

#include "host/Time.h"

namespace NorvikEngine::Shell {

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
