// Positional audio: clips, 3-D sources on scene nodes, the listener, and the back-end interface.
// The playback state of every source (playing, playback time, scheduled start and end) is kept
// here and advanced by AudioSystem::Update each frame with real time × pitch, whether or not a
// device exists; a back end only mirrors that state onto a device, so game logic behaves the
// same with sound or silence. Clips are loaded from WAV files (PCM 16-bit or float32).
#pragma once

#include "host/assets/AudioClip.h"
#include "host/scene/Node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class AudioSource : public Behaviour {
public:
    ~AudioSource() override;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false; ///< starts playing when it wakes
    bool mute = false;
    float volume = 1.0f;        ///< [0, 1]
    float pitch = 1.0f;         ///< playback rate, (0, 3]; also shifts the frequency
    float spatialBlend = 0.0f;  ///< 0 = plain stereo, 1 = fully positional
    float minDistance = 1.0f;   ///< m: full volume within
    float maxDistance = 500.0f; ///< m: attenuation stops here
    float dopplerLevel = 1.0f;  ///< [0, 5]: strength of the doppler shift

    /// Starts (or restarts) from the current playback time at the next audio update, or at the
    /// scheduled start time when one is set.
    void Play();
    /// Plays at an absolute audio-clock time (AudioSystem::dspTime), s.
    void PlayScheduled(double dspTime);
    void Stop(); ///< stops and rewinds to 0
    void Pause();
    void UnPause();
    bool isPlaying() const { return _playing; }
    /// Playback position in the clip, s; setting it seeks.
    float time() const { return _time; }
    void SetTime(float seconds);
    /// Changes when a scheduled (or playing) sound starts / ends, absolute audio-clock time, s.
    void SetScheduledStartTime(double dspTime);
    void SetScheduledEndTime(double dspTime);

    // --- read by back ends ---
    /// Changes each time Play/PlayScheduled/Stop/seek starts a new run, so a back end knows to
    /// restart its voice at time().
    std::uint64_t playGeneration() const { return _generation; }
    bool waitingForStart() const { return _waiting; }
    /// Advances playback by `dt` seconds of audio-clock time (called by AudioSystem).
    void Advance(double dspTimeNow, double dt);

protected:
    void Awake() override;
    void OnDisable() override;

private:
    bool _playing = false; ///< playing or waiting for its scheduled start
    bool _paused = false;
    bool _waiting = false;
    float _time = 0.0f;     ///< s
    double _startAt = -1.0; ///< dsp time, s; < 0: none
    double _endAt = -1.0;   ///< dsp time, s; < 0: none
    std::uint64_t _generation = 0;
};

class AudioListener : public Behaviour {
public:
    ~AudioListener() override;
    /// Master volume of everything heard, [0, 1].
    static float volume();
    static void SetVolume(float v);
    /// The listener that is enabled and active (the last one woken), or null.
    static AudioListener* current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// What a device back end receives each frame.
struct AudioFrame {
    double dspTime = 0.0;                    ///< audio clock, s
    float masterVolume = 1.0f;               ///< [0, 1]
    const AudioListener* listener = nullptr; ///< may be null: nothing positional is heard
    std::vector<AudioSource*> sources;       ///< every live source (enabled or not), creation order
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    /// Mirrors the frame's state onto the device. A source missing from a later frame's list
    /// has been destroyed: its voice must be released.
    virtual void Update(const AudioFrame& frame) = 0;
};

/// The silent back end: no device, nothing to do (the state is already kept by AudioSystem).
class SilentAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    void Update(const AudioFrame&) override {}
};

class AudioSystem {
public:
    /// The clock that scheduled playback refers to: real seconds since the loop started.
    static double dspTime();
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    /// Loop side: advances every playing source by `unscaledDt` and updates the back end.
    static void Update(float unscaledDt);
    static void Reset();
    static const std::vector<AudioSource*>& sources();

private:
    friend class AudioSource;
    static void Register(AudioSource* s);
    static void Unregister(AudioSource* s);
};

} // namespace NorvikEngine::Host
