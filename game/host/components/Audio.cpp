// Sources, the listener and the audio system that keeps playback time without a device.
#include "host/components/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host {

// --- AudioSystem ---

namespace {
// One process-wide instance holds all audio state. It starts with a silent back end and SetBackend
// swaps null for another silent one, so backend() can dereference the pointer without a check.
struct AudioState {
    double dspTime = 0.0;
    std::vector<AudioSource*> sources;
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudioBackend>();
    float volume = 1.0f;
    std::vector<AudioListener*> listeners;
};
AudioState& AS() {
    static AudioState s;
    return s;
}
} // namespace

double AudioSystem::dspTime() {
    return AS().dspTime;
}
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AS().backend = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}
AudioBackend& AudioSystem::backend() {
    return *AS().backend;
}
const std::vector<AudioSource*>& AudioSystem::sources() {
    return AS().sources;
}
void AudioSystem::Register(AudioSource* s) {
    AS().sources.push_back(s);
}
void AudioSystem::Unregister(AudioSource* s) {
    std::erase(AS().sources, s);
}

void AudioSystem::Update(float unscaledDt) {
    auto& a = AS();
    // The clock moves before the sources do, so a start or end time that falls inside this frame
    // is acted on in this same update. A negative step leaves the clock where it is.
    a.dspTime += std::max(0.0f, unscaledDt);
    for (AudioSource* s : a.sources)
        s->Advance(a.dspTime, unscaledDt);
    AudioFrame frame;
    frame.dspTime = a.dspTime;
    frame.masterVolume = a.volume;
    frame.listener = AudioListener::current();
    frame.sources = a.sources;
    a.backend->Update(frame);
}

// The source and listener lists are kept: components take themselves out of them, and clearing the
// lists here would cut live ones off from later updates.
void AudioSystem::Reset() {
    auto& a = AS();
    a.dspTime = 0.0;
    a.volume = 1.0f;
    a.backend = std::make_unique<SilentAudioBackend>();
}

// --- AudioSource ---

AudioSource::~AudioSource() {
    // The list holds raw pointers, so a source must leave it before its memory goes. Erasing one
    // that never woke does nothing.
    AudioSystem::Unregister(this);
}

void AudioSource::Awake() {
    AudioSystem::Register(this);
    if (playOnAwake && enabled())
        Play();
}

void AudioSource::OnDisable() {
    // A disabled source falls silent (as on a device); it keeps its clip and settings.
    if (_playing)
        Stop();
}

void AudioSource::Play() {
    if (!clip)
        return;
    // Only a start time still ahead of the clock makes the source wait. One that has passed is
    // dropped, so a later Play is not tied to it.
    if (_startAt >= 0.0 && _startAt > AudioSystem::dspTime()) {
        _waiting = true;
    } else {
        _waiting = false;
        _startAt = -1.0;
    }
    _playing = true;
    _paused = false;
    ++_generation;
}

void AudioSource::PlayScheduled(double dspTime) {
    _startAt = dspTime;
    Play();
}

void AudioSource::Stop() {
    // Stop also forgets both scheduled times, so an end time has to be set again for each run.
    _playing = _paused = _waiting = false;
    _time = 0.0f;
    _startAt = _endAt = -1.0;
    ++_generation;
}

void AudioSource::Pause() {
    // A paused source still counts as playing. Advance returns before its end-time check while
    // paused, so a scheduled end that passes meanwhile takes effect only after UnPause.
    if (_playing)
        _paused = true;
}

void AudioSource::UnPause() {
    _paused = false;
}

void AudioSource::SetTime(float seconds) {
    float len = clip ? clip->length() : 0.0f;
    _time = std::clamp(seconds, 0.0f, len);
    ++_generation;
}

void AudioSource::SetScheduledStartTime(double dspTime) {
    _startAt = dspTime;
    if (_playing && dspTime > AudioSystem::dspTime())
        _waiting = true;
}

void AudioSource::SetScheduledEndTime(double dspTime) {
    _endAt = dspTime;
}

void AudioSource::Advance(double now, double dt) {
    if (!_playing || _paused || !clip)
        return;
    // The end is tested before the start, so a source whose end passes while it still waits stops
    // without being heard.
    if (_endAt >= 0.0 && now >= _endAt) {
        Stop();
        return;
    }
    if (_waiting) {
        // With a start at 10.00 s, a clock at 10.01 s and a 0.016 s frame, the source moves on by
        // 0.01 s, which keeps scheduled sounds aligned whatever the frame length.
        if (now < _startAt)
            return;
        // Started part-way through this frame: only the remainder counts.
        dt = now - _startAt;
        _waiting = false;
        _startAt = -1.0;
    }
    float len = clip->length();
    double t = _time + dt * std::max(0.0f, pitch);
    if (t >= len) {
        if (loop && len > 0.0f) {
            // A 2 s clip that reaches 2.3 s goes on from 0.3 s, and a step longer than several
            // loops wraps correctly too. An empty clip stops instead, which avoids a remainder by
            // zero.
            t = std::fmod(t, static_cast<double>(len));
        } else {
            Stop();
            return;
        }
    }
    _time = static_cast<float>(t);
}

// --- AudioListener ---

float AudioListener::volume() {
    return AS().volume;
}
void AudioListener::SetVolume(float v) {
    AS().volume = std::clamp(v, 0.0f, 1.0f);
}
AudioListener* AudioListener::current() {
    auto& l = AS().listeners;
    // The listener enabled last wins; when it goes, the one enabled before it takes over again.
    return l.empty() ? nullptr : l.back();
}
AudioListener::~AudioListener() {
    std::erase(AS().listeners, this);
}
void AudioListener::OnEnable() {
    AS().listeners.push_back(this);
}
void AudioListener::OnDisable() {
    std::erase(AS().listeners, this);
}

} // namespace NorvikEngine::Host
