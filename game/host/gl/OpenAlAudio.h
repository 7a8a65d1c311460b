// The OpenAL Soft back end of the host's audio interface. The host keeps every source's play
// state and playback time; this back end mirrors it onto OpenAL voices: a new play generation
// restarts the voice at the source's time, pause and stop follow the state, and a voice that
// drifts from the host's clock is re-seeked. Scene axes (+X right, +Y up, +Z forward) are
// left-handed, OpenAL's are right-handed: z is negated on the way in.
#pragma once

#include "host/components/Audio.h"
#include "host/gl/AlDevice.h"

#include <map>
#include <memory>

namespace NorvikEngine::Host::Gl {

class OpenAlAudioBackend final : public AudioBackend {
public:
    explicit OpenAlAudioBackend(std::unique_ptr<AlDevice> device);
    ~OpenAlAudioBackend() override;

    const char* name() const override { return "openal"; }
    void Update(const AudioFrame& frame) override;

    // The default device's back end, or the silent one with a single warning on stderr when no
    // device opens.
    static std::unique_ptr<AudioBackend> CreateOrSilent();

    AlDevice& Device() { return *device_; }
    // The AL source playing a host source (0 when it has no voice); for tests.
    ALuint VoiceOf(const AudioSource& source) const;

private:
    struct Voice {
        std::unique_ptr<AlSource> source;
        std::uint64_t generation = 0;
        const AudioClip* clip = nullptr;
        Vector3 lastPosition; // world, m (for the doppler velocity)
        bool hasLastPosition = false;
    };
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip);

    std::unique_ptr<AlDevice> device_;
    std::map<std::int32_t, Voice> voices_; // by the source's instance id (never reused)
    std::map<const AudioClip*, std::pair<std::shared_ptr<AudioClip>, std::unique_ptr<AlBuffer>>> buffers_;
    double lastDspTime_ = -1.0;
    Vector3 lastListener_;
};

} // namespace NorvikEngine::Host::Gl
