// Shared test fixture: a clean host per test, test assets, and a component that records its
// lifecycle calls.
#pragma once

#include "host/app/HostApp.h"
#include "host/core/Resources.h"
#include "host/core/Time.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Lifecycle.h"
#include "host/scene/Scene.h"
#include "norvik_fixtures/TestFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace NorvikEngine::Host::Testing {

// The static local of an inline function is a single object across the test program, so recorders,
// event listeners and Take() share one list, and its order is the order of the calls.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

class Recorder : public Behaviour {
public:
    std::string label = "r";
    float speed = 1.0f;
    Recorder* peer = nullptr;
    Node* target = nullptr;
    // Runs inside Update() after the ":Update" entry is written, so anything the callback logs
    // comes later; it may stay empty.
    std::function<void(Recorder&)> onUpdate;

protected:
    void Awake() override { Log().push_back(label + ":Awake"); }
    void OnEnable() override { Log().push_back(label + ":OnEnable"); }
    void Start() override { Log().push_back(label + ":Start"); }
    void Update() override {
        Log().push_back(label + ":Update");
        if (onUpdate)
            onUpdate(*this);
    }
    void LateUpdate() override { Log().push_back(label + ":LateUpdate"); }
    void OnEndOfFrame() override { Log().push_back(label + ":EndOfFrame"); }
    void OnDisable() override { Log().push_back(label + ":OnDisable"); }
    void OnDestroy() override { Log().push_back(label + ":OnDestroy"); }
};

// The quoted names are the keys a scene file may use under "settings". HostApp::Reset() is
// followed by this call both in SetUp() and before each scratch scene load, so that files can name
// the type "Recorder".
inline void RegisterRecorder() {
    ComponentRegistry::Register<Recorder>("Recorder", [](Recorder& r, const SettingsReader& s) {
        s.Read("label", r.label);
        s.Read("speed", r.speed);
        s.ReadComponent("peer", r.peer);
        s.ReadNode("target", r.target);
    });
}

/// A fresh host with the test assets and a private data folder.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostApp::Reset();
        data = NorvikFixtures::FreshTestFolder("host_test");
        RunOptions o;
        o.assetsFolder = "tests/host/data/assets";
        o.dataFolder = data.string();
        HostApp::Initialize(o);
        RegisterRecorder();
        // Comes last so that a test starts with an empty log, whatever the previous test left
        // there.
        Log().clear();
    }
    void TearDown() override {
        HostApp::Shutdown();
        HostApp::Reset();
        std::filesystem::remove_all(data);
    }
    static void Frame(float dt = 0.1f) {
        HostApp::UpdateFrame(dt);
        HostApp::EndFrame();
    }
    /// Log entries since the last call.
    static std::vector<std::string> Take() {
        auto l = std::move(Log());
        // A moved-from vector is valid but its contents are unspecified; clearing it makes the
        // next Take() begin from nothing.
        Log().clear();
        return l;
    }
    std::filesystem::path data;
};

} // namespace NorvikEngine::Host::Testing
