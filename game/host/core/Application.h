// Application-wide state that any layer may ask about: quit requests, the platform flag, frame
// rate and screen-sleep wishes, the folders, and the screen size. The frame loop sets it.
#pragma once

#include <functional>
#include <string>

namespace NorvikEngine::Host {

/// Application-wide state and requests.
class Application {
public:
    /// Asks the frame loop to stop after the current frame; the loaded scene is unloaded (the
    /// scene-unloaded event fires) and `quitting` handlers run first.
    static void Quit(int exitCode = 0);
    static bool isQuitRequested();
    static int exitCode();
    static int AddQuitting(std::function<void()> handler);
    static void RemoveQuitting(int token);
    /// A failure the player must hear about (content the game could not use): printed on
    /// standard error and counted with the failed callbacks, so the run's exit status is 1.
    static void ReportError(const std::string& message);

    /// True while the frame loop runs (the game's "play mode").
    static bool isPlaying();
    /// True on phone-style platforms (touch controls); false on the desktop and headless.
    static bool isMobilePlatform();
    static void SetMobilePlatform(bool value);

    /// Frames per second the windowed loop aims for; -1 means as fast as allowed (or vsync).
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// Whether the screen may dim and sleep; games set it to never while driving.
    static bool screenNeverSleeps();
    static void SetScreenNeverSleeps(bool value);

    /// Folders, absolute. The data folder holds preferences and analytics files.
    static const std::string& dataPath();            ///< the assets folder
    static const std::string& streamingAssetsPath(); ///< assets/streaming
    static const std::string& persistentDataPath();  ///< the user's data folder
};

/// Current window or virtual screen size, pixels.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
};

// Loop side.
void RunQuittingHandlers();
void SetPlaying(bool value);
void SetApplicationFolders(std::string assets, std::string streaming, std::string persistent);
/// Back to no quit request, no handlers and the default wishes (tests, new runs).
void ResetApplication();

} // namespace NorvikEngine::Host
