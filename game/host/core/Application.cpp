// Application-wide state and the screen size.
#include "host/core/Application.h"

#include "host/core/Failures.h"

#include <cstdio>
#include <map>

namespace NorvikEngine::Host {

namespace {
// Holds application-wide flags, folders, screen size and quitting handlers in one static object
// behind M(), which the accessors of Application and Screen read and write. Setters only record a
// value; acting on it is left to whoever reads it. Quit likewise only sets a flag and a code, and
// the handlers run when RunQuittingHandlers is called.
struct ApplicationState {
    int nextToken = 0;
    std::map<int, std::function<void()>> quitting;
    bool quitRequested = false;
    int exitCode = 0;
    bool playing = false;
    bool mobile = false;
    int targetFrameRate = -1;
    bool neverSleep = false;
    int screenWidth = 1280, screenHeight = 720;
    std::string dataPath, streamingPath, persistentPath;
};

ApplicationState& M() {
    static ApplicationState m;
    return m;
}
} // namespace

void Application::Quit(int exitCode) {
    M().quitRequested = true;
    // The last call wins: Quit(2) followed by Quit(0) leaves 0.
    M().exitCode = exitCode;
}
bool Application::isQuitRequested() {
    return M().quitRequested;
}
int Application::exitCode() {
    return M().exitCode;
}
int Application::AddQuitting(std::function<void()> handler) {
    // Tokens count up from 1 and are the map's keys, so handlers run in the order they were added.
    int token = ++M().nextToken;
    M().quitting[token] = std::move(handler);
    return token;
}
void Application::RemoveQuitting(int token) {
    M().quitting.erase(token);
}

void Application::ReportError(const std::string& message) {
    Failures::Count();
    std::fprintf(stderr, "error: %s\n", message.c_str());
}

void RunQuittingHandlers() {
    // Taking the map out first means each handler runs once and may add or remove handlers without
    // disturbing the loop. One added meanwhile waits for the next call; removing one meanwhile
    // does not stop it from running here.
    auto handlers = std::move(M().quitting);
    M().quitting.clear();
    for (auto& [token, fn] : handlers)
        Failures::Guard("quitting handler", fn);
}

bool Application::isPlaying() {
    return M().playing;
}
void SetPlaying(bool value) {
    M().playing = value;
}
bool Application::isMobilePlatform() {
    return M().mobile;
}
void Application::SetMobilePlatform(bool value) {
    M().mobile = value;
}
int Application::targetFrameRate() {
    return M().targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    M().targetFrameRate = fps;
}
bool Application::screenNeverSleeps() {
    return M().neverSleep;
}
void Application::SetScreenNeverSleeps(bool value) {
    M().neverSleep = value;
}
// The reference is to the stored string, so a caller that keeps it sees later changes by
// SetApplicationFolders.
const std::string& Application::dataPath() {
    return M().dataPath;
}
const std::string& Application::streamingAssetsPath() {
    return M().streamingPath;
}
const std::string& Application::persistentDataPath() {
    return M().persistentPath;
}

void SetApplicationFolders(std::string assets, std::string streaming, std::string persistent) {
    M().dataPath = std::move(assets);
    M().streamingPath = std::move(streaming);
    M().persistentPath = std::move(persistent);
}

int Screen::width() {
    return M().screenWidth;
}
int Screen::height() {
    return M().screenHeight;
}
void Screen::SetSize(int width, int height) {
    M().screenWidth = width;
    M().screenHeight = height;
}

// The folders, screen size and playing flag are kept. So is the token counter: after token 3 the
// next is still 4, and an old token cannot remove a newer handler.
void ResetApplication() {
    M().quitting.clear();
    M().quitRequested = false;
    M().exitCode = 0;
    M().targetFrameRate = -1;
    M().neverSleep = false;
    M().mobile = false;
}

} // namespace NorvikEngine::Host
