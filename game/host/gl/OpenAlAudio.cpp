/*
 * Copies the host's audio state onto OpenAL once per Update: first the listener, then one voice
 * per source, then the release of voices whose source was not listed. Voices are keyed by source
 * instance id and share AL buffers, which BufferFor makes on a clip's first use and keeps until
 * destruction. Velocities come from positions remembered from the previous Update, so it has to be
 * called regularly with an advancing dspTime. The device's context is made current before any AL
 * work.
 */
#include "host/gl/OpenAlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace NorvikEngine::Host::Gl {

namespace {
// Playback further than this from the host's clock is corrected by a seek, s. OpenAL mixes in
// blocks of ~20 ms, so smaller differences are normal.
constexpr float kMaxDrift = 0.15f;

void ToAl(Vector3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
} // namespace

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<AlDevice> device) : device_(std::move(device)) {
    device_->MakeCurrent();
    // Inverse-distance attenuation clamped between min and max distance: full volume inside the
    // min distance, min/d beyond it, constant past the max distance.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alSpeedOfSound(343.3f);
    alDopplerFactor(1.0f);
}

// Voices go before buffers because OpenAL refuses to delete a buffer that is still attached to a
// source.
OpenAlAudioBackend::~OpenAlAudioBackend() {
    device_->MakeCurrent();
    voices_.clear();
    buffers_.clear();
}

std::unique_ptr<AudioBackend> OpenAlAudioBackend::CreateOrSilent() {
    std::string error;
    auto device = AlDevice::OpenDefault(&error);
    if (!device) {
        std::fprintf(stderr, "sound is off: %s\n", error.c_str());
        return std::make_unique<SilentAudioBackend>();
    }
    return std::make_unique<OpenAlAudioBackend>(std::move(device));
}

ALuint OpenAlAudioBackend::VoiceOf(const AudioSource& source) const {
    // Uses find rather than operator[], so asking about an unknown source does not create an empty
    // voice.
    auto it = voices_.find(source.GetInstanceID());
    return it == voices_.end() ? 0 : it->second.source->Get();
}

ALuint OpenAlAudioBackend::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    // The key is the clip's address. The shared_ptr stored in the entry keeps the clip alive, so
    // that address cannot be taken over by a different clip while the buffer is cached.
    auto it = buffers_.find(clip.get());
    if (it == buffers_.end()) {
        auto buffer =
            std::make_unique<AlBuffer>(clip->data().data(), static_cast<std::size_t>(clip->samples()),
                                       clip->channels(), clip->frequency());
        it = buffers_.emplace(clip.get(), std::make_pair(clip, std::move(buffer))).first;
    }
    return it->second.second->Get();
}

void OpenAlAudioBackend::Update(const AudioFrame& frame) {
    device_->MakeCurrent();
    // lastDspTime_ starts at -1, so the first update gets a dt of 0 and the velocities below stay
    // zero instead of being divided by it.
    const double dt = lastDspTime_ >= 0.0 ? frame.dspTime - lastDspTime_ : 0.0;
    lastDspTime_ = frame.dspTime;

    Vector3 listenerPosition;
    if (frame.listener != nullptr) {
        const Node& n = frame.listener->node();
        listenerPosition = n.position();
        ALfloat p[3];
        ToAl(listenerPosition, p);
        alListenerfv(AL_POSITION, p);
        ALfloat orientation[6];
        ToAl(n.forward(), orientation);
        ToAl(n.up(), orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
        ALfloat v[3] = {0, 0, 0};
        if (dt > 0.0) {
            ToAl((listenerPosition - lastListener_) / static_cast<float>(dt), v);
        }
        alListenerfv(AL_VELOCITY, v);
        lastListener_ = listenerPosition;
    }
    alListenerf(AL_GAIN, std::clamp(frame.masterVolume, 0.0f, 1.0f));

    std::set<std::int32_t> live;
    for (AudioSource* s : frame.sources) {
        const std::int32_t id = s->GetInstanceID();
        live.insert(id);
        // Creates an empty Voice for an id seen for the first time; its AL source follows just
        // below.
        Voice& voice = voices_[id];
        if (!voice.source) {
            voice.source = std::make_unique<AlSource>();
        }
        const ALuint al = voice.source->Get();
        const bool hasClip = s->clip && s->clip->samples() > 0;
        const bool audible = hasClip && s->isPlaying() && !s->waitingForStart() && s->isActiveAndEnabled();

        // The source is stopped first because OpenAL rejects a buffer change on a playing or
        // paused source.
        if (hasClip && voice.clip != s->clip.get()) {
            alSourceStop(al);
            alSourcei(al, AL_BUFFER, static_cast<ALint>(BufferFor(s->clip)));
            voice.clip = s->clip.get();
            voice.generation = 0; // force a restart at the host's time
        }

        const bool positional = s->spatialBlend > 0.0f && frame.listener != nullptr;
        const Vector3 position = s->node().position();
        alSourcei(al, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
        // Without a listener nothing positional is heard; plain stereo sources still are.
        const bool unheard = s->spatialBlend > 0.0f && frame.listener == nullptr;
        alSourcef(al, AL_GAIN, s->mute || unheard ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f));
        alSourcef(al, AL_PITCH, std::clamp(s->pitch, 0.01f, 3.0f));
        alSourcef(al, AL_REFERENCE_DISTANCE, std::max(s->minDistance, 0.01f));
        // Keeps the maximum from falling below the source's minimum: with a minimum of 5 and a
        // maximum of 2, 5 is used.
        alSourcef(al, AL_MAX_DISTANCE, std::max(s->maxDistance, s->minDistance));
        // A rolloff of 0 switches distance attenuation off for sources that are not positional.
        alSourcef(al, AL_ROLLOFF_FACTOR, positional ? 1.0f : 0.0f);
        if (positional) {
            // OpenAL has no partial spatialisation: a blend below 1 moves the voice towards the
            // listener, which narrows both its panning and its attenuation.
            const float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
            // With the listener at the origin, a source 10 m away and a blend of 0.5 is placed 5 m
            // away.
            const Vector3 heard = listenerPosition + (position - listenerPosition) * blend;
            ALfloat p[3];
            ToAl(heard, p);
            alSourcei(al, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(al, AL_POSITION, p);
            ALfloat v[3] = {0, 0, 0};
            if (voice.hasLastPosition && dt > 0.0) {
                // Per-source doppler strength scales the velocity OpenAL shifts the pitch by.
                ToAl((position - voice.lastPosition) / static_cast<float>(dt) *
                         std::clamp(s->dopplerLevel, 0.0f, 5.0f) * blend,
                     v);
            }
            alSourcefv(al, AL_VELOCITY, v);
        } else {
            // Position zero relative to the listener puts the sound at the listener's head, with
            // no doppler shift.
            const ALfloat zero[3] = {0, 0, 0};
            alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(al, AL_POSITION, zero);
            alSourcefv(al, AL_VELOCITY, zero);
        }
        // Stores the true position rather than the blended one, and does so for silent sources
        // too, so a sound that starts later gets a velocity from the last update and not from an
        // old position.
        voice.lastPosition = position;
        voice.hasLastPosition = true;

        ALint state = AL_INITIAL;
        alGetSourcei(al, AL_SOURCE_STATE, &state);
        // An inaudible source needs no seeking, so the rest of the loop body is skipped once its
        // voice is paused or stopped.
        if (!audible) {
            if (state == AL_PLAYING) {
                if (s->isPlaying()) {
                    alSourcePause(al); // paused or disabled: resume from here later
                } else {
                    alSourceStop(al);
                }
            }
            continue;
        }
        const float length = s->clip->length();
        // Stays just short of the end, since OpenAL rejects an offset beyond the buffer's length.
        // The inner max keeps the range valid for clips shorter than 0.1 ms.
        const float target = std::clamp(s->time(), 0.0f, std::max(0.0f, length - 1e-4f));
        // A changed generation means the host started playback anew, so the voice restarts even if
        // it is still sounding.
        if (voice.generation != s->playGeneration()) {
            alSourceStop(al);
            alSourcef(al, AL_SEC_OFFSET, target);
            alSourcePlay(al);
            voice.generation = s->playGeneration();
        } else if (state != AL_PLAYING) {
            // Same generation but a silent voice, as after a pause: it resumes at the host's time,
            // not where the voice halted.
            alSourcef(al, AL_SEC_OFFSET, target);
            alSourcePlay(al);
        } else {
            ALfloat offset = 0.0f;
            alGetSourcef(al, AL_SEC_OFFSET, &offset);
            float drift = std::fabs(offset - target);
            if (s->loop && length > 0.0f) {
                // In a 10 s loop, an offset of 9.95 against a target of 0.02 differs by 9.93, but
                // by only 0.07 across the seam, so no seek is made.
                drift = std::min(drift, length - drift); // across the loop seam
            }
            if (drift > kMaxDrift) {
                alSourcef(al, AL_SEC_OFFSET, target);
            }
        }
    }
    // Sources missing from the list were destroyed: release their voices.
    std::erase_if(voices_, [&](const auto& kv) { return live.count(kv.first) == 0; });
}

} // namespace NorvikEngine::Host::Gl
