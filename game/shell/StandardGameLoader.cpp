#include "shell/StandardGameLoader.h"

#include "shell/FpsCounter.h"
#include "shell/Privacy.h"

#include "bridge/FWorld.h"

#include "host/core/Analytics.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Shell {

namespace {
Bridge::FWorld* FindWorld() {
    Host::Node* node = Host::SceneManager::FindNode(StandardGameLoader::kWorldName);
    return node ? node->GetComponent<Bridge::FWorld>() : nullptr;
}
} // namespace

void StandardGameLoader::Load(int mapId) {
    auto op = Host::SceneManager::LoadSceneAsync(mapId);
    Host::AnalyticsClient::LogEvent("load_track_map", "map_id", mapId);
    op->completed = [](Host::AsyncOperation& done) {
        if (done.error.empty()) // a failed load keeps the old scene, whose world is not ours to start
            StartLoadedLevel();
    };
}

bool StandardGameLoader::StartLoadedLevel() {
    Privacy::ApplyStoredConsent(); // a track opened directly records only with consent too
    Bridge::FWorld* world = FindWorld();
    if (world && !world->isStarted)
        world->StartLevel();
    FpsCounter::ResetTimersAfterTime(1.0f);
    return world != nullptr;
}

void StandardGameLoader::Unload() {
    if (Bridge::FWorld* world = FindWorld())
        world->Dispose();
    Host::SceneManager::LoadSceneAsync(kMenuScene);
}

} // namespace NorvikEngine::Shell
