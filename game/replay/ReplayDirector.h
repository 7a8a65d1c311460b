// ReplayDirector: the instant replay of a track. While the drive runs it records every frame into
// a ring of the last 20 s (ReplayRecorder). Opened (the HUD's REPLAY button or the P key) it
// pauses the physics and shows the recorded frames: the cars' deformed meshes, their wheels'
// skid sound, the skid marks laid by then, the crash sounds and the gauges follow the frame shown;
// it plays at 1× or 0.25×, holds and steps frame by frame, scrubs with a slider, and watches
// from the chase, orbit or a free camera. Leaving it resumes the drive from exactly where it
// was: the engine was never called meanwhile. SAVE writes the ring to the user's data folder;
// `--replay FILE` opens a saved one instead (ReplayLaunch.h).
//
// Keys: P open / leave, Space play / hold, Left / Right one frame back / on.
//
// Depends on the recorder and the file format, the shell's camera and HUD, the visuals' wheel
// views and skid marks, the bridge's world and adapters and the car telemetry.
#pragma once

#include "replay/ReplayFile.h"
#include "replay/ReplayRecorder.h"
#include "replay/ReplayRing.h"

#include "shell/MainMenuBindings.h"

#include "bridge/SoftBodyComponent.h"

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <array>
#include <string>
#include <vector>

namespace NorvikEngine::Bridge {
class FObject;
class EngineComponent;
} // namespace NorvikEngine::Bridge
namespace NorvikEngine::Visuals {
class WheelView;
class CarAudioController;
} // namespace NorvikEngine::Visuals
namespace NorvikEngine::Shell {
class CameraController;
} // namespace NorvikEngine::Shell

namespace NorvikEngine::Replay {

enum class PlayRate { Normal, Quarter, Hold };
enum class ReplayView { Chase, Orbit, Free };

/// Registers the replay's component; the driving HUD offers the replay once the type is known.
void RegisterComponents();

class ReplayDirector : public Host::Behaviour {
public:
    static constexpr float kQuarter = 0.25f;
    static constexpr float kFreeSpeed = 8.0f; ///< free camera, m/s

    /// The live recording.
    const ReplayRing& recording() const { return live_; }
    /// What playback shows: the recording, or an opened file.
    const ReplayRing& shown() const { return *ring_; }
    bool playing() const { return playing_; }
    /// Index of the frame shown in shown(), 0 the oldest.
    int position() const { return position_; }
    PlayRate rate() const { return rate_; }
    ReplayView view() const { return view_; }
    /// Why the last Open or OpenFile refused, or what the last Save did.
    const std::string& message() const { return message_; }

    /// Pauses the drive and shows the recording from its oldest frame. False (with message())
    /// when nothing has been recorded yet.
    bool Open();
    /// Shows a saved replay (its cars must be this level's). False with message() when refused.
    bool Open(ReplayRing ring);
    /// Back to the drive, exactly where it was left.
    void Close();
    void SetRate(PlayRate rate);
    void SetView(ReplayView view);
    /// Holds and moves `frames` frames on (negative: back).
    void Step(int frames);
    /// Shows frame `index` (clamped), holding the rate.
    void Seek(int index);
    /// Writes the recording into the data folder's "replays" folder; the path in message().
    bool Save();
    /// The level the recording belongs to (for its file).
    LevelInfo level() const;

    /// `--replay FILE`: shows `ring` once the level has started, its frames' telemetry going to
    /// `telemetryPath` (empty: none). With `quitAtEnd` every frame is shown once, one a host frame,
    /// and the run ends after the last; a replay that does not fit the track ends it with status 1.
    static void OpenOnStart(ReplayRing ring, std::string telemetryPath, bool quitAtEnd);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnEndOfFrame() override;
    void OnDestroy() override;

private:
    struct WheelViewState {
        Visuals::WheelView* view = nullptr;
        std::size_t wheel = 0; ///< index in the ring's wheels of the car
        float forward = 0.0f, sideways = 0.0f, total = 0.0f;
        int lastSkidmark = -1;
    };
    struct ShownCar {
        Bridge::FObject* object = nullptr;
        Bridge::SoftBodyComponent* body = nullptr;
        Bridge::EngineComponent* engine = nullptr;
        Visuals::CarAudioController* audio = nullptr;
        float audioLastVelocity = 0.0f;
        std::vector<WheelViewState> views;
        std::array<Bridge::SbRaycastHit, CarRecord::kHits> hits{};
    };

    bool Begin();
    bool OpenPending();
    bool FindCars(std::string& error);
    void ShowFrame(int index, bool advanced);
    void UpdateCamera();
    void BuildPanel();
    void SetPanelVisible(bool visible);
    void RefreshPanel();
    bool WriteTelemetry();

    ReplayRing live_, opened_;
    const ReplayRing* ring_ = &live_;
    ReplayRecorder recorder_;
    bool playing_ = false;
    int position_ = 0;
    int emitted_ = -1;   ///< frame whose telemetry lines this host frame writes; -1 none
    double clock_ = 0.0; ///< s of playback since the frame shown began
    PlayRate rate_ = PlayRate::Normal;
    ReplayView view_ = ReplayView::Chase;
    std::string message_;
    std::vector<ShownCar> cars_;
    float savedTimeScale_ = 1.0f;
    Shell::CameraController* camera_ = nullptr;
    bool cameraWasEnabled_ = true;
    float freeYaw_ = 0.0f, freePitch_ = 0.0f;
    bool quitAtEnd_ = false;

    Host::Node* panel_ = nullptr;
    Host::Slider* slider_ = nullptr;
    Host::Text* status_ = nullptr;
    std::vector<Host::Node*> hiddenHud_;
    Shell::ClickBindings hudBinding_;
};

} // namespace NorvikEngine::Replay
