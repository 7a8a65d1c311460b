#include "host/gl/AlDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace NorvikEngine::Host::Gl {

namespace {
// The sound libraries under OpenAL (ALSA, PulseAudio, JACK) and OpenAL itself print their own
// diagnostics straight to the process's standard error while a device opens or closes; the game
// says in one line of its own when sound is off. The descriptor is pointed at /dev/null for the
// duration and restored after.
class QuietStderr {
public:
    QuietStderr() {
        // OpenAL's own log is off unless the user asked for it.
        ::setenv("ALSOFT_LOGLEVEL", "0", 0);
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0)
            ::dup2(sink, STDERR_FILENO);
        if (sink >= 0)
            ::close(sink);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};
} // namespace

std::unique_ptr<AlDevice> AlDevice::OpenDefault(std::string* error) {
    QuietStderr quiet;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        if (error != nullptr) {
            *error = "no audio device could be opened";
        }
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (error != nullptr) {
            *error = "the audio device gave no context";
        }
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<AlDevice>(new AlDevice(device, context, false));
}

std::unique_ptr<AlDevice> AlDevice::OpenLoopback(int sampleRate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
        throw std::runtime_error("OpenAL has no loopback device (ALC_SOFT_loopback)");
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device == nullptr) {
        throw std::runtime_error("cannot open an OpenAL loopback device");
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT, ALC_FREQUENCY, sampleRate,
                                 // Plain stereo panning: no HRTF, so levels are easy to reason about.
                                 ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        throw std::runtime_error("the OpenAL loopback device gave no context");
    }
    return std::unique_ptr<AlDevice>(new AlDevice(device, context, true));
}

AlDevice::~AlDevice() {
    QuietStderr quiet;
    if (alcGetCurrentContext() == context_) {
        alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::vector<float> AlDevice::Render(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    if (loopback_ && frames > 0) {
        alcRenderSamplesSOFT(device_, out.data(), frames);
    }
    return out;
}

void AlDevice::MakeCurrent() {
    alcMakeContextCurrent(context_);
}

AlBuffer::AlBuffer(const float* samples, std::size_t frames, int channels, int sampleRate) {
    alGenBuffers(1, &name_);
    // 16-bit PCM is the one format every OpenAL has; clips are floats in [-1, 1].
    std::vector<std::int16_t> pcm(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    alBufferData(name_, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), sampleRate);
}

AlBuffer::~AlBuffer() {
    alDeleteBuffers(1, &name_);
}

AlSource::AlSource() {
    alGenSources(1, &name_);
}

AlSource::~AlSource() {
    alSourceStop(name_);
    alSourcei(name_, AL_BUFFER, 0);
    alDeleteSources(1, &name_);
}

} // namespace NorvikEngine::Host::Gl
