/*
 * Shows a recorded drive on the live cars of a paused track, from the running recording or from a
 * loaded file. Begin checks that the ring fits the track, stops the world and game time, and saves
 * what playback will overwrite; ShowFrame then pushes one recorded frame into the cars, wheel
 * views, gauges and skid marks, and Close puts the drive back. Update chooses the frame,
 * LateUpdate moves the camera and gauges after it, and OnEndOfFrame records while no replay is
 * open. The ring pointer selects the source, position_ is the index shown in it, and emitted_
 * hands a frame to the telemetry callback. Time scale, the pause flag and the telemetry override
 * are global, so leaving by Close or OnDestroy has to reset them.
 */
#include "replay/ReplayDirector.h"

#include "shell/CameraController.h"
#include "shell/CameraUIControl.h"
#include "shell/DrivingHud.h"
#include "shell/LoadingScreen.h"
#include "shell/MainMenu.h"

#include "visuals/CarAudioController.h"
#include "visuals/SkidmarksManager.h"
#include "visuals/SpeedometerController.h"
#include "visuals/TrafficDriver.h"
#include "visuals/WheelView.h"

#include "telemetry/CarCsv.h"
#include "telemetry/CarProbe.h"
#include "telemetry/CarTelemetry.h"

#include "bridge/CarInputs.h"
#include "bridge/DrivetrainComponents.h"
#include "bridge/FObject.h"
#include "bridge/FWorld.h"

#include "host/app/HostApp.h"
#include "host/core/Application.h"
#include "host/core/Time.h"
#include "host/devices/Input.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace NorvikEngine::Replay {

using Host::Vector2;
using Host::Vector3;

// The settings callback is empty because the component takes nothing from the scene's settings.
void RegisterComponents() {
    Host::ComponentRegistry::Register<ReplayDirector>("ReplayDirector",
                                                      [](ReplayDirector&, const Host::SettingsReader&) {});
}

namespace {

// Anchors and pivot share one point, so the position is the offset from that point of the parent
// to the same point of the widget. With {0.5, 1} a widget hangs from the parent's top centre, and
// a negative y moves it down.
template <class T>
T* AddWidget(Host::Node& parent, const char* name, Vector2 anchor, Vector2 position, Vector2 size) {
    Host::Node* n = parent.CreateChild(name);
    T* w = n->AddComponent<T>();
    w->rect.anchorMin = w->rect.anchorMax = w->rect.pivot = anchor;
    w->rect.anchoredPosition = position;
    w->rect.sizeDelta = size;
    return w;
}

Vector3 V(norvik_float3 p) {
    return {p.x, p.y, p.z};
}

/// The HUD's own track controls, hidden while the replay shows: none of them may act on a paused
/// world (reset, slow motion) and the replay panel has its own way out.
constexpr const char* kHudControls[] = {"DamageView", "SlowMotion", "TimeControl", "Reset",
                                        "Garage",     "ResetAll",   "Replay"};

// A replay asked for before a director exists to show it. A filled ring marks the request as open;
// the other two fields mean nothing without it.
struct PendingReplay {
    std::optional<ReplayRing> ring;
    std::string telemetryPath;
    bool quitAtEnd = false;
};
// The static local is built on first use, so OpenOnStart can fill it before any scene or director
// is there.
PendingReplay& Pending() {
    static PendingReplay pending;
    return pending;
}

/// The loading screen still covers the track: it counts game time, which the replay stops.
bool TrackLoading() {
    return Host::SceneManager::FindObjectOfType<Shell::LoadingScreen>() != nullptr;
}

} // namespace

// A second call before the level starts replaces the first request.
void ReplayDirector::OpenOnStart(ReplayRing ring, std::string telemetryPath, bool quitAtEnd) {
    Pending() = PendingReplay{std::move(ring), std::move(telemetryPath), quitAtEnd};
}

// Polled from Update until the world has started and the loading screen is gone. True means the
// request was taken in this host frame, even if opening it failed and the program is quitting;
// false leaves Update to its normal work.
bool ReplayDirector::OpenPending() {
    PendingReplay& p = Pending();
    if (!p.ring || !Bridge::FWorld::IsStarted() || TrackLoading())
        return false;
    // The request is emptied before anything can fail, so it is tried once and not again on the
    // next Update.
    ReplayRing ring = std::move(*p.ring);
    p.ring.reset();
    quitAtEnd_ = p.quitAtEnd;
    // The output has to be open before Open runs, because Begin already marks frame 0 for writing.
    if (!p.telemetryPath.empty()) {
        std::string error;
        if (!Host::Telemetry::OpenPath(p.telemetryPath, error)) {
            std::fprintf(stderr, "error: %s\n", error.c_str());
            Host::Application::Quit(1);
            return true;
        }
    }
    if (!Open(std::move(ring))) {
        std::fprintf(stderr, "error: cannot show the replay: %s\n", message_.c_str());
        Host::Application::Quit(1);
    }
    return true;
}

// Hiding the panel here restores no HUD controls, as the list of hidden ones is still empty.
void ReplayDirector::Awake() {
    BuildPanel();
    SetPanelVisible(false);
}

void ReplayDirector::Start() {
    // The HUD's REPLAY button (the HUD builds it; the director lives beside it).
    if (auto* hud = Host::SceneManager::FindObjectOfType<Shell::DrivingHud>(true))
        hudBinding_.Bind(hud->replayButton, [this] { Open(); });
}

void ReplayDirector::OnDestroy() {
    // The scene is going (the game quits, or a headless replay ended): the cars may already be
    // gone, so only what outlives the scene is put back.
    if (playing_) {
        // The car entries are raw pointers into the dying scene: they are dropped without being
        // followed, unlike in Close.
        playing_ = false;
        cars_.clear();
        // The override holds this object's address, so it must go before the object does.
        Telemetry::SetCarLinesOverride({});
        // Both values outlive the scene; left as they are, the next one would start frozen.
        Host::Time::SetTimeScale(savedTimeScale_);
        Bridge::FWorld::paused = false;
    }
}

LevelInfo ReplayDirector::level() const {
    LevelInfo info;
    if (const Host::Scene* scene = Host::SceneManager::GetActiveScene())
        info.scene = scene->buildIndex();
    info.car = Shell::MainMenu::GetCurrentSlectedCar();
    info.traffic = Visuals::TrafficRoute::StoredCount();
    return info;
}

// Pairs the track's cars with the ring's by order: the first car object in the world is the ring's
// car 0, and so on. Node and wheel counts must agree for each pair, since the recorded poses and
// wheels are later applied by index. On failure cars_ is empty and error says why.
bool ReplayDirector::FindCars(std::string& error) {
    cars_.clear();
    Bridge::FWorld* world = Bridge::FWorld::IsStarted() ? Bridge::FWorld::instance() : nullptr;
    if (!world) {
        error = "no track is running";
        return false;
    }
    const auto layouts = ring_->cars();
    for (Bridge::FObject* object : world->_objects) {
        if (!object || object->isDisposed || !Telemetry::CarProbe::Find(*object))
            continue;
        ShownCar car;
        car.object = object;
        // The wheels' order among the object's components is the index by which the ring's wheel
        // records are read.
        std::vector<const Bridge::WheelComponent*> wheels;
        for (Bridge::FComponent* c : object->_components) {
            // The first body, engine and audio component of an object win; further ones of those
            // kinds match no branch and are ignored.
            if (auto* b = dynamic_cast<Bridge::SoftBodyComponent*>(c); b && !car.body)
                car.body = b;
            else if (auto* e = dynamic_cast<Bridge::EngineComponent*>(c); e && !car.engine)
                car.engine = e;
            else if (auto* a = dynamic_cast<Visuals::CarAudioController*>(c); a && !car.audio)
                car.audio = a;
            else if (auto* w = dynamic_cast<Bridge::WheelComponent*>(c))
                wheels.push_back(w);
        }
        // The index test comes first so that a surplus car does not read past the layouts. With
        // two recorded cars, a third on the track has index 2 and is refused here.
        const std::size_t index = cars_.size();
        if (index >= layouts.size() || layouts[index].nodeCount != car.body->PublishedPositions().size() ||
            layouts[index].wheelCount != wheels.size()) {
            error = "the replay's car " + std::to_string(index) +
                    " does not fit this track's (another car model or skeleton)";
            cars_.clear();
            return false;
        }
        // A view is tied to its wheel's place in the list, so the view of the third wheel gets
        // index 2. Views whose wheel is not among this object's are left out.
        for (auto* view : car.body->node().GetComponentsInChildren<Visuals::WheelView>()) {
            const auto at = std::find(wheels.begin(), wheels.end(), view->wheelComponent);
            if (at != wheels.end())
                car.views.push_back(WheelViewState{view, static_cast<std::size_t>(at - wheels.begin())});
        }
        cars_.push_back(std::move(car));
    }
    // Surplus cars were refused in the loop, so a difference here means the track has too few,
    // such as two cars for a replay of three.
    if (cars_.size() != layouts.size()) {
        error = "the replay has " + std::to_string(layouts.size()) + " cars and this track " +
                std::to_string(cars_.size());
        cars_.clear();
        return false;
    }
    return true;
}

// While a replay is already showing, this returns true and leaves it as it is, even if it came
// from a file.
bool ReplayDirector::Open() {
    if (playing_)
        return true;
    if (live_.size() == 0) {
        message_ = "nothing recorded yet";
        return false;
    }
    ring_ = &live_;
    return Begin();
}

// A replay in progress is closed first: that restores the cars while the old ring is still in
// place, and lets Begin save live values instead of replayed ones. If the new ring is refused,
// ring_ goes back to the recording so that shown() does not offer it.
bool ReplayDirector::Open(ReplayRing ring) {
    if (playing_)
        Close();
    opened_ = std::move(ring);
    ring_ = &opened_;
    if (Begin())
        return true;
    ring_ = &live_;
    return false;
}

// The checks come before the first change to the world, so a refusal leaves the drive running with
// the reason in message_.
bool ReplayDirector::Begin() {
    if (ring_->size() == 0) {
        message_ = "the replay holds no frames";
        return false;
    }
    if (TrackLoading()) {
        message_ = "the track is still loading";
        return false;
    }
    if (!FindCars(message_))
        return false;
    playing_ = true;
    Bridge::FWorld::paused = true;
    // Game time stands still: drivers, input smoothing and delayed calls wait with the physics.
    savedTimeScale_ = Host::Time::timeScale();
    Host::Time::SetTimeScale(0.0f);
    // Playback runs through the same components as the drive, so the values it changes are kept
    // here for Close to write back.
    for (ShownCar& car : cars_) {
        if (car.audio)
            car.audioLastVelocity = car.audio->lastVelocity;
        for (WheelViewState& v : car.views) {
            v.forward = v.view->wheelSlipAmountForward;
            v.sideways = v.view->wheelSlipAmountSideways;
            v.total = v.view->totalSlip;
            v.lastSkidmark = v.view->lastSkidmark;
            // The recording's marks are on the ground already; a saved replay lays its own as it plays.
            v.view->layMarks = ring_ == &opened_;
            // ShowFrame steps the views by hand with the recorded slip; their own updates must not
            // compete with it.
            v.view->SetEnabled(false);
        }
    }
    camera_ = Host::SceneManager::FindObjectOfType<Shell::CameraController>();
    if (camera_) {
        cameraWasEnabled_ = camera_->enabled();
        // The controller is driven from UpdateCamera instead, with real time, because game time is
        // stopped. The free camera starts from the direction the camera has now.
        camera_->SetEnabled(false);
        const Vector3 e = camera_->node().eulerAngles();
        freeYaw_ = e.y;
        freePitch_ = e.x;
    }
    Telemetry::SetCarLinesOverride([this] { return WriteTelemetry(); });
    // The rate starts afresh with each replay, while the view chosen last time is kept.
    rate_ = PlayRate::Normal;
    clock_ = 0.0;
    SetPanelVisible(true);
    // Frame 0 counts as played, so its crashes sound and its telemetry is written. It comes last
    // because ShowFrame needs the cars, and the panel refresh inside it needs playing_ set.
    ShowFrame(0, true);
    return true;
}

// Undoes Begin and ShowFrame. Outside a replay it does nothing, since the saved values would be
// stale.
void ReplayDirector::Close() {
    if (!playing_)
        return;
    playing_ = false;
    emitted_ = -1;
    Telemetry::SetCarLinesOverride({});
    for (ShownCar& car : cars_) {
        car.body->ShowLivePose();
        if (car.engine) {
            // Sound and gauge figures need no saved copy: they are worked out again from the
            // engine's and body's live state.
            car.engine->engineSound = car.engine->SoundFor(car.engine->GetCurrentRPM());
            if (car.engine->engineSource) {
                car.engine->engineSource->volume = car.engine->engineSound.volume;
                car.engine->engineSource->pitch = car.engine->engineSound.pitch;
            }
            if (car.body->IsPlayerCar()) {
                Bridge::CarStatistics::RPM = car.engine->GetCurrentRPM();
                Bridge::CarStatistics::CurrentGear = car.engine->GetGearIndex();
                Bridge::CarStatistics::Speed = car.body->GetSpeed();
            }
        }
        if (car.audio)
            car.audio->lastVelocity = car.audioLastVelocity;
        for (WheelViewState& v : car.views) {
            v.view->wheelSlipAmountForward = v.forward;
            v.view->wheelSlipAmountSideways = v.sideways;
            v.view->totalSlip = v.total;
            v.view->lastSkidmark = v.lastSkidmark;
            v.view->layMarks = true;
            v.view->SetEnabled(true);
        }
    }
    cars_.clear();
    // A count of -1 lifts the limit that ShowFrame set, so marks laid by the drive up to the pause
    // show again.
    if (auto* manager = Visuals::SkidmarksManager::instance())
        for (Visuals::Skidmarks* marks : manager->skidmarks)
            if (marks)
                marks->SetVisibleMarks(-1);
    // The earlier state is restored rather than switched on, in case the controller was off before
    // the replay.
    if (camera_)
        camera_->SetEnabled(cameraWasEnabled_);
    camera_ = nullptr;
    Host::Time::SetTimeScale(savedTimeScale_);
    Bridge::FWorld::paused = false;
    ring_ = &live_;
    SetPanelVisible(false);
}

// Clearing the clock gives the next frame its full duration at the new rate. Reaching the end does
// not change the rate, so Space there holds first, and a second press starts over from frame 0.
void ReplayDirector::SetRate(PlayRate rate) {
    rate_ = rate;
    clock_ = 0.0;
    // Played from the last frame, the replay starts over.
    if (rate != PlayRate::Hold && position_ == ring_->size() - 1)
        ShowFrame(0, true);
    RefreshPanel();
}

// The free view leaves the controller's mode alone, as UpdateCamera then places the camera without
// it.
void ReplayDirector::SetView(ReplayView view) {
    view_ = view;
    if (camera_ && view != ReplayView::Free)
        camera_->SetCameraMode(view == ReplayView::Orbit ? Shell::CameraMode::OrbitTPS
                                                         : Shell::CameraMode::AutoTPS);
    RefreshPanel();
}

// One frame on counts as playing: from 10 to 11 sounds crashes and writes telemetry, while 10 to 9
// or 10 to 12 is a jump. At the last frame a step on clamps to the same index and shows it again
// as a jump.
void ReplayDirector::Step(int frames) {
    if (!playing_)
        return;
    rate_ = PlayRate::Hold;
    const int target = std::clamp(position_ + frames, 0, ring_->size() - 1);
    ShowFrame(target, target == position_ + 1);
}

// The rate is untouched, so a running replay plays on from the new place. Slider values that round
// to the current frame are skipped.
void ReplayDirector::Seek(int index) {
    if (!playing_)
        return;
    const int target = std::clamp(index, 0, ring_->size() - 1);
    if (target != position_)
        ShowFrame(target, false);
}

void ReplayDirector::ShowFrame(int index, bool advanced) {
    position_ = index;
    clock_ = 0.0;
    const FrameRecord& frame = ring_->frame(index);
    // Only a frame reached by playing on sounds its crashes, moves the wheels' slip and writes
    // its telemetry: a jump of the slider is not a second crash.
    const float dt = advanced ? frame.unscaledDt * frame.timeScale : 0.0f;
    for (std::size_t c = 0; c < cars_.size(); ++c) {
        ShownCar& car = cars_[c];
        const CarRecord& record = ring_->car(index, c);
        const int hitCount = advanced ? record.hitCount : 0;
        // The hits are copied into storage kept in the car, and the body gets a span over it.
        // hitCount must not exceed CarRecord::kHits, the size of that array.
        for (int h = 0; h < hitCount; ++h) {
            const HitRecord& r = record.hits[h];
            car.hits[static_cast<std::size_t>(h)] =
                Bridge::SbRaycastHit{r.node, V(r.position), 0, Vector3{}, r.avgSlip, V(r.force)};
        }
        car.body->ShowRecordedPose(
            ring_->nodes(index, c), record.velocity,
            std::span<const Bridge::SbRaycastHit>(car.hits.data(), static_cast<std::size_t>(hitCount)));
        // The game side's frame passes for the pose: mesh deformation, wheel angles, crash sounds.
        car.object->Tick(Bridge::FWorld::kFrameTime);
        // Set after the tick, so the recorded rpm has the last word on volume and pitch.
        if (car.engine) {
            car.engine->engineSound = car.engine->SoundFor(record.rpm);
            if (car.engine->engineSource) {
                car.engine->engineSource->volume = car.engine->engineSound.volume;
                car.engine->engineSource->pitch = car.engine->engineSound.pitch;
            }
        }
        // The statistics are shared by the whole game, so just the player's car may write them;
        // the gauges and the chase camera's gear come from here.
        if (car.body->IsPlayerCar()) {
            Bridge::CarStatistics::RPM = record.rpm;
            Bridge::CarStatistics::CurrentGear = record.gear;
        }
        const auto wheels = ring_->wheels(index, c);
        for (WheelViewState& v : car.views) {
            const WheelRecord& w = wheels[v.wheel];
            v.view->Step(dt, V(w.slipVector), V(w.hitPoint), V(record.velocity));
        }
    }
    // The counts belong to the meshes of this drive and mean nothing for an opened file, whose
    // marks are laid by the wheel views as it plays.
    if (auto* manager = Visuals::SkidmarksManager::instance(); manager && ring_ == &live_) {
        const auto marks = ring_->marks(index);
        for (std::size_t k = 0; k < manager->skidmarks.size(); ++k)
            if (Visuals::Skidmarks* m = manager->skidmarks[k])
                // Marks laid after the recording began: the ring kept their count; a mesh the
                // replay does not know keeps all of its marks.
                m->SetVisibleMarks(k < marks.size() ? marks[k] : -1);
    }
    // A jump also cancels lines still waiting from a frame played earlier in the same host frame.
    emitted_ = advanced ? index : -1;
    RefreshPanel();
}

// Called in place of the live cars' lines while a replay is open. Returning true means the replay
// has dealt with them, even when it wrote nothing.
bool ReplayDirector::WriteTelemetry() {
    if (!playing_)
        return false;
    if (emitted_ < 0)
        return true; // a held frame writes no car lines again
    const FrameRecord& frame = ring_->frame(emitted_);
    // Frame number and times come from the recording, not from the host's clock, which runs at
    // playback speed.
    Host::Telemetry::Set("frame", static_cast<double>(frame.frame));
    Host::Telemetry::Set("time", frame.time);
    Host::Telemetry::Set("unscaled_dt", frame.unscaledDt);
    Host::Telemetry::Set("time_scale", frame.timeScale);
    const auto& columns = Telemetry::CarColumns();
    // One record per car, in the ring's order; values[k] belongs to columns[k].
    for (std::size_t c = 0; c < ring_->cars().size(); ++c) {
        const auto values =
            Telemetry::CarValues(static_cast<int>(c), ring_->cars()[c].carId,
                                 ToSample(ring_->car(emitted_, c), ring_->wheels(emitted_, c)));
        Host::Telemetry::AddRecord();
        for (std::size_t k = 0; k < columns.size(); ++k)
            Host::Telemetry::SetInRecord(columns[k], values[k]);
    }
    // Marks the frame as written, so holding on it does not repeat its lines.
    emitted_ = -1;
    return true;
}

// A waiting start-up replay goes first, then the P key; after either, playback waits until the
// next host frame.
void ReplayDirector::Update() {
    if (OpenPending())
        return;
    if (Host::Input::GetKeyDown(Host::KeyCode::P)) {
        if (playing_)
            Close();
        else
            Open();
        return;
    }
    if (!playing_)
        return;
    if (Host::Input::GetKeyDown(Host::KeyCode::Space))
        SetRate(rate_ == PlayRate::Hold ? PlayRate::Normal : PlayRate::Hold);
    // In the free view the arrows move the camera.
    if (view_ != ReplayView::Free && Host::Input::GetKeyDown(Host::KeyCode::RightArrow))
        Step(1);
    if (view_ != ReplayView::Free && Host::Input::GetKeyDown(Host::KeyCode::LeftArrow))
        Step(-1);
    if (rate_ == PlayRate::Hold || position_ >= ring_->size() - 1)
        return;
    if (quitAtEnd_) { // a headless run shows every recorded frame once, one per host frame
        ShowFrame(position_ + 1, true);
        return;
    }
    // Real time is used because scaled time stands still. At quarter rate a frame recorded at 0.02
    // s stays for 0.08 s; with host frames of 1/60 s adding about 0.0042 s each, the next one
    // appears on the fifth.
    clock_ += Host::Time::unscaledDeltaTime() * (rate_ == PlayRate::Quarter ? kQuarter : 1.0f);
    // A recorded frame lasts as long as it took when it was recorded; at most one a host frame,
    // so each shown frame deforms the meshes and sounds once.
    if (clock_ >= ring_->frame(position_ + 1).unscaledDt)
        ShowFrame(position_ + 1, true);
}

void ReplayDirector::LateUpdate() {
    if (!playing_)
        return;
    // Runs after Update has picked the frame, so the camera follows the pose now on screen.
    UpdateCamera();
    // Game time stands still, so the gauges' own update does not move them: they follow the
    // recorded figures in real time.
    if (auto* gauges = Host::SceneManager::FindObjectOfType<Visuals::SpeedometerController>())
        gauges->Step(Host::Time::unscaledDeltaTime());
}

void ReplayDirector::OnEndOfFrame() {
    if (playing_) {
        // emitted_ still names the last frame here; WriteTelemetry sets it to -1, so this test has
        // to come before the lines are written.
        if (quitAtEnd_ && emitted_ == ring_->size() - 1)
            Host::Application::Quit(0); // the run ends once this last frame's lines are written
        return;
    }
    // Recording stops while a replay is open, which keeps the frames and indices of the shown
    // recording fixed.
    recorder_.RecordFrame(live_);
}

void ReplayDirector::UpdateCamera() {
    if (!camera_ || cars_.empty())
        return;
    const float dt = Host::Time::unscaledDeltaTime();
    if (view_ == ReplayView::Free) {
        // Drag turns the camera, the driving keys move it along its view, the wheel lifts it.
        freeYaw_ += Shell::CameraUIControl::CameraDrag.x;
        // Pitch stops short of straight up or down, where yaw would turn into roll. From 75 a drag
        // of -10 would give 85 and is held at 80.
        freePitch_ = std::clamp(freePitch_ - Shell::CameraUIControl::CameraDrag.y, -80.0f, 80.0f);
        Host::Node& n = camera_->node();
        n.SetRotation(Host::Quaternion::Euler({freePitch_, freeYaw_, 0.0f}));
        // Forward and sideways follow the camera's own axes, the wheel the world's up. Full
        // forward for 0.02 s moves it 8 * 0.02 = 0.16 m.
        const Vector3 move = n.forward() * Host::Input::GetAxis("Vertical") +
                             n.right() * Host::Input::GetAxis("Horizontal") +
                             Vector3::up() * Host::Input::GetAxis("Mouse ScrollWheel");
        n.SetPosition(n.position() + move * (kFreeSpeed * dt));
        return;
    }
    // The chase and orbit views follow the ring's first car, whose origin and velocity come from
    // the body as ShowFrame posed it.
    const Bridge::SoftBodyComponent& body = *cars_.front().body;
    Host::Node* origin = body.OriginPoint();
    if (!origin)
        return;
    Shell::CameraBodyFrame frame{origin->position(), origin->rotation(), body.GetVelocity()};
    Shell::CameraInputs in;
    in.frameTime = dt;
    in.worldFrameTime = Bridge::FWorld::kFrameTime;
    in.scroll = Host::Input::GetAxis("Mouse ScrollWheel");
    in.drag = Shell::CameraUIControl::CameraDrag;
    // The gear of the frame shown, as ShowFrame stored it, not the paused engine's.
    in.gear = Bridge::CarStatistics::CurrentGear;
    camera_->UpdateCamera(frame, in);
}

// Writes the recording of this drive even while an opened file is showing.
bool ReplayDirector::Save() {
    namespace fs = std::filesystem;
    // The finished name has 32 characters and fits with room to spare. It is precise to the
    // second, so two saves within one second get the same path.
    char name[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "replay-%Y%m%d-%H%M%S.nvkreplay", &local);
    const fs::path path = fs::path(Host::Application::persistentDataPath()) / "replays" / name;
    std::string error;
    if (!SaveReplay(path.string(), live_, level(), error)) {
        message_ = error;
        RefreshPanel();
        return false;
    }
    message_ = "saved " + path.string();
    RefreshPanel();
    return true;
}

void ReplayDirector::BuildPanel() {
    Host::Node& root = node();
    // A canvas further up is reused; one is added just when the director has none above it.
    if (!root.GetComponentInParent<Host::Canvas>())
        root.AddComponent<Host::Canvas>();
    panel_ = root.CreateChild("ReplayPanel");
    // Non-modal: the camera's drag area above it still turns the orbit camera.
    auto* back = panel_->AddComponent<Host::Panel>();
    back->rect.anchorMin = back->rect.anchorMax = back->rect.pivot = {0.5f, 1.0f};
    back->rect.anchoredPosition = {0.0f, -16.0f};
    back->rect.sizeDelta = {1180.0f, 150.0f};
    back->color = {0.0f, 0.0f, 0.0f, 0.55f};

    status_ = AddWidget<Host::Text>(*panel_, "Status", {0.5f, 1.0f}, {0.0f, -126.0f}, {1140.0f, 30.0f});
    status_->fontSize = 20.0f;
    slider_ = AddWidget<Host::Slider>(*panel_, "Scrub", {0.5f, 1.0f}, {0.0f, -92.0f}, {1140.0f, 28.0f});
    // The slider gives fractions, rounded to the nearest frame: 41.6 seeks 42. RefreshPanel moves
    // it without notifying, so playback does not seek in return.
    slider_->onValueChanged.AddListener([this](float v) { Seek(static_cast<int>(std::lround(v))); });

    // The table's order is the buttons' order from left to right.
    struct PanelButton {
        const char* name;
        const char* label;
        std::function<void()> action;
    };
    const PanelButton buttons[] = {
        {"Normal", "1x", [this] { SetRate(PlayRate::Normal); }},
        {"Quarter", "0.25x", [this] { SetRate(PlayRate::Quarter); }},
        {"Back", "<", [this] { Step(-1); }},
        {"Hold", "||", [this] { SetRate(PlayRate::Hold); }},
        {"On", ">", [this] { Step(1); }},
        {"Chase", "CHASE", [this] { SetView(ReplayView::Chase); }},
        {"Orbit", "ORBIT", [this] { SetView(ReplayView::Orbit); }},
        {"Free", "FREE", [this] { SetView(ReplayView::Free); }},
        {"Save", "SAVE", [this] { Save(); }},
        {"Exit", "EXIT", [this] { Close(); }},
    };
    constexpr float kWidth = 104.0f, kGap = 10.0f;
    // Centres the row on the panel. Ten buttons at a spacing of 114 put the first at -0.5 * 9 *
    // 114 = -513 and the last at +513.
    const float first = -0.5f * (static_cast<float>(std::size(buttons)) - 1.0f) * (kWidth + kGap);
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        auto* b = AddWidget<Host::Button>(*panel_, buttons[i].name, {0.5f, 1.0f},
                                          {first + static_cast<float>(i) * (kWidth + kGap), -26.0f},
                                          {kWidth, 44.0f});
        b->label = buttons[i].label;
        b->onClick.AddListener(buttons[i].action);
    }
}

// Only controls that were active are hidden and noted, so one that was off before the replay stays
// off after it. Showing twice in a row would empty the list and lose the controls hidden the first
// time; Begin and Close keep the calls in pairs.
void ReplayDirector::SetPanelVisible(bool visible) {
    if (panel_)
        panel_->SetActive(visible);
    if (visible) {
        hiddenHud_.clear();
        for (const char* name : kHudControls)
            if (Host::Node* n = Host::SceneManager::FindNode(name); n && n->activeSelf()) {
                n->SetActive(false);
                hiddenHud_.push_back(n);
            }
    } else {
        for (Host::Node* n : hiddenHud_)
            n->SetActive(true);
        hiddenHud_.clear();
    }
}

void ReplayDirector::RefreshPanel() {
    // Outside a replay position_ may not be a valid index into the ring.
    if (!slider_ || !status_ || !playing_)
        return;
    slider_->minValue = 0.0f;
    // At least 1, so a replay of a single frame still gives the slider a range.
    slider_->maxValue = static_cast<float>(std::max(ring_->size() - 1, 1));
    slider_->SetValueWithoutNotify(static_cast<float>(position_));
    const char* rate = rate_ == PlayRate::Normal ? "1x" : rate_ == PlayRate::Quarter ? "0.25x" : "held";
    const char* view = view_ == ReplayView::Chase ? "chase" : view_ == ReplayView::Orbit ? "orbit" : "free";
    // Time relative to the newest frame, so zero or below: a frame at 60.0 s in a ring ending at
    // 62.5 s reads -2.50.
    const double seconds = ring_->frame(position_).time - ring_->frame(ring_->size() - 1).time;
    char text[160];
    std::snprintf(text, sizeof text, "REPLAY  %+.2f s  frame %d / %d  %s  %s camera", seconds, position_ + 1,
                  ring_->size(), rate, view);
    status_->text = text;
    // Appended to the string rather than printed into the fixed buffer, so a long save path is not
    // cut off.
    if (!message_.empty())
        status_->text += "  -  " + message_;
}

} // namespace NorvikEngine::Replay
