// Level loading: from the menu into a track by its build index (the map id) and back. Once a track
// scene has loaded, its world (the scene object named "FWorld") is started; a scene without one is
// never started.
#pragma once

namespace NorvikEngine::Shell {

class StandardGameLoader {
public:
    static constexpr const char* kWorldName = "FWorld";
    static constexpr int kMenuScene = 0;

    /// Starts loading track `mapId`, replacing the loaded scene; starts its world once loaded.
    static void Load(int mapId);
    /// Disposes the current world (the engine application is destroyed at once), then loads the menu.
    static void Unload();
    /// The load-completion step: starts the loaded scene's world and resets the frame-rate meter a
    /// second later. False when the scene has no started-able world.
    static bool StartLoadedLevel();
};

} // namespace NorvikEngine::Shell
