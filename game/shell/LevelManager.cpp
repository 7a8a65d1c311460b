#include "shell/LevelManager.h"

#include "shell/CameraController.h"
#include "shell/FpsCounter.h"
#include "shell/StandardGameLoader.h"

#include "bridge/FObject.h"
#include "bridge/FWorld.h"
#include "bridge/SoftBodyComponent.h"

#include "visuals/CarInputController.h"
#include "visuals/TrafficDriver.h"

#include "host/core/Analytics.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/Scene.h"

namespace NorvikEngine::Shell {

void LevelManager::Awake() {
    // Left empty: the car the player's input drives (a traffic or parked car placed before it in
    // the scene has its input switched off), else the first soft body.
    if (playerObject == nullptr)
        if (auto* input = Visuals::CarInputController::FindPlayerInput())
            playerObject = input->node().GetComponentInParent<Bridge::FObject>();
    if (playerObject == nullptr)
        if (auto* body = Host::SceneManager::FindObjectOfType<Bridge::SoftBodyComponent>())
            playerObject = body->node().GetComponent<Bridge::FObject>();
    softBody =
        playerObject ? playerObject->node().GetComponentInChildren<Bridge::SoftBodyComponent>() : nullptr;
    // Read before the world is built: building hands the rotation to the engine and clears it here.
    if (softBody)
        spawnRotation = softBody->node().rotation();
    if (auto* camera = Host::SceneManager::FindObjectOfType<CameraController>()) {
        camera->body = softBody;
        camera->isInitialized = true;
    }
}

void LevelManager::Start() {
    startMapTime = lastRestartTime = Host::Time::time();
    // A track opened directly (the game's start-up, tests) rather than through the loader still
    // needs its world started; after a load through the loader this finds it running.
    if (!Bridge::FWorld::IsStarted())
        StandardGameLoader::StartLoadedLevel();
}

void LevelManager::Update() {
    if (!Bridge::FWorld::IsStarted() || !Host::Input::GetKeyDown(Host::KeyCode::R))
        return;
    if (Host::Input::GetKey(Host::KeyCode::LeftShift) || Host::Input::GetKey(Host::KeyCode::RightShift))
        ResetAll();
    else
        Restart();
}

Host::Vector3 LevelManager::RestNodePosition(Host::Vector3 position, std::size_t node) const {
    if (!softBody || node >= softBody->GetMeshNodes().size())
        return position;
    return position + spawnRotation * Bridge::ToVector3(softBody->GetMeshNodes()[node]);
}

void LevelManager::Restart() {
    // A paused world (the instant replay) must come back exactly as it was left.
    if (Bridge::FWorld::paused)
        return;
    // The engine resets the body to its rest shape where it was built and then moves it so that
    // node 0 lands on the point given: send node 0's place in the rest shape standing on the spawn.
    if (playerObject)
        playerObject->SetPosition(Bridge::ToFloat3(RestNodePosition(SpawnPosition, 0)),
                                  Bridge::ToQuaternion(Host::Quaternion::identity()), true);
    const float now = Host::Time::time();
    if (Host::OnlineServices::isInitialized()) {
        Host::AnalyticsService::RecordEvent("ResetCar");
        Host::AnalyticsService::RecordEvent(Host::CustomEvent("GameplayFPS")
                                                .Add("MinFPS", FpsCounter::GetMinFPS())
                                                .Add("MaxFPS", FpsCounter::GetMaxFPS())
                                                .Add("FPS", FpsCounter::GetAverageFPS()));
        Host::AnalyticsService::RecordEvent("ResetCar");
        Host::AnalyticsClient::LogEvent("custom_reset_car", "play_time", now - lastRestartTime);
        Host::AnalyticsClient::LogEvent("custom_fps_event", "average_fps", FpsCounter::GetAverageFPS());
        Host::AnalyticsClient::LogEvent("custom_fps_event", "min_fps", FpsCounter::GetMinFPS());
        Host::AnalyticsClient::LogEvent("custom_fps_event", "max_fps", FpsCounter::GetMaxFPS());
    }
    lastRestartTime = now;
    FpsCounter::ResetTimers();
    // The reset body is whole again: the engine reports its edges afresh when they break.
    if (softBody)
        softBody->ClearBrokenEdges();
}

void LevelManager::ResetAll() {
    if (Bridge::FWorld::paused)
        return;
    Restart();
    // The engine's reset alone returns a body to the nodes it was built with: the other cars were
    // never moved by a request, so that is their spawn pose.
    for (auto* car : Host::SceneManager::FindObjectsOfType<Bridge::SoftBodyComponent>()) {
        if (car == softBody)
            continue;
        if (auto* object = car->node().GetComponent<Bridge::FObject>()) {
            object->ResetObject();
            car->ClearBrokenEdges();
        }
        if (auto* driver = car->node().GetComponent<Visuals::TrafficDriver>())
            driver->Restart();
    }
}

void LevelManager::LoadGarage() {
    StandardGameLoader::Unload();
    if (Host::OnlineServices::isInitialized()) {
        Host::AnalyticsService::RecordEvent("GoToGarage");
        Host::AnalyticsClient::LogEvent("custom_go_to_garage");
        Host::AnalyticsClient::LogEvent("finish_level", "level_key", levelKey);
        Host::AnalyticsClient::LogEvent("finish_level", "level_time", Host::Time::time() - startMapTime);
    }
}

} // namespace NorvikEngine::Shell
