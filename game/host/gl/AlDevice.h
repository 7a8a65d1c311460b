// The OpenAL Soft device and context, clip buffers and sources as move-only owners. A loopback
// device (rendered on demand instead of played) lets tests mix real OpenAL output without a
// sound card.
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host::Gl {

class AlDevice {
public:
    // The default playback device; nullptr (no throw) when none opens, so the caller can fall
    // back to the silent back end.
    static std::unique_ptr<AlDevice> OpenDefault(std::string* error);
    // A loopback device mixing stereo float frames at the given rate; throws when the extension
    // is missing.
    static std::unique_ptr<AlDevice> OpenLoopback(int sampleRate);

    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;
    ~AlDevice();

    bool IsLoopback() const { return loopback_; }
    // Mixes `frames` stereo frames of the loopback device (interleaved left/right floats).
    std::vector<float> Render(int frames);
    void MakeCurrent();

private:
    AlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
        : device_(device), context_(context), loopback_(loopback) {}
    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
};

// One AL buffer holding a clip's PCM (mono for positional sound).
class AlBuffer {
public:
    AlBuffer(const float* samples, std::size_t frames, int channels, int sampleRate);
    AlBuffer(const AlBuffer&) = delete;
    AlBuffer& operator=(const AlBuffer&) = delete;
    ~AlBuffer();
    ALuint Get() const { return name_; }

private:
    ALuint name_ = 0;
};

class AlSource {
public:
    AlSource();
    AlSource(const AlSource&) = delete;
    AlSource& operator=(const AlSource&) = delete;
    ~AlSource();
    ALuint Get() const { return name_; }

private:
    ALuint name_ = 0;
};

} // namespace NorvikEngine::Host::Gl
