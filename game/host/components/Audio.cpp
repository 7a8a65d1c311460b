// Clips, sources, the listener and the audio system that keeps playback time without a device.
#include "host/components/Audio.h"

#include "host/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : _name(std::move(name)), _data(std::move(samples)), _channels(channels), _frequency(frequency) {
    if (channels < 1 || frequency < 1)
        throw std::invalid_argument("clip '" + _name + "': channels and frequency must be positive");
}

namespace {
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    auto bad = [&](const std::string& why) {
        return std::runtime_error("'" + path + "': not a usable WAV file: " + why);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw bad("no RIFF/WAVE header");
    int channels = 0, rate = 0, bits = 0, format = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        std::uint32_t size = U32(&bytes[pos + 4]);
        const std::uint8_t* body = &bytes[pos + 8];
        if (size > bytes.size() - pos - 8)
            throw bad("chunk runs past the end of the file");
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            format = U16(body);
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        pos += 8 + size + (size & 1);
    }
    if (!data || channels < 1 || rate < 1)
        throw bad("missing fmt or data chunk");
    std::vector<float> samples;
    if (format == 1 && bits == 16) {
        samples.resize(dataSize / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(U16(data + 2 * i)) / 32768.0f;
    } else if (format == 3 && bits == 32) {
        samples.resize(dataSize / 4);
        std::memcpy(samples.data(), data, samples.size() * 4);
    } else {
        throw bad("only 16-bit PCM and 32-bit float are supported");
    }
    std::string name = std::filesystem::path(path).stem().string();
    return std::make_shared<AudioClip>(name, std::move(samples), channels, rate);
}

// --- AudioSystem ---

namespace {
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

void AudioSystem::Reset() {
    auto& a = AS();
    a.dspTime = 0.0;
    a.volume = 1.0f;
    a.backend = std::make_unique<SilentAudioBackend>();
}

// --- AudioSource ---

AudioSource::~AudioSource() {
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
    _playing = _paused = _waiting = false;
    _time = 0.0f;
    _startAt = _endAt = -1.0;
    ++_generation;
}

void AudioSource::Pause() {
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
    if (_endAt >= 0.0 && now >= _endAt) {
        Stop();
        return;
    }
    if (_waiting) {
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
