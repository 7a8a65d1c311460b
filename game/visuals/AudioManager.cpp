/*
 * Builds a fixed pool of child audio sources sharing one clip, and hands out whichever is idle.
 */
#include "visuals/AudioManager.h"

#include "host/core/Preferences.h"

#include <string>

namespace NorvikEngine::Visuals {

// The pointer is cleared only while it still names this object, because a later manager's Awake
// may have replaced it.
AudioManager::~AudioManager() {
    if (_instance == this)
        _instance = nullptr;
}

void AudioManager::Awake() {
    _instance = this;
    for (int i = 0; i < audioSourcesCount; ++i) {
        Host::Node* child = node().CreateChild("AudioSource " + std::to_string(i));
        auto* source = child->AddComponent<Host::AudioSource>();
        source->playOnAwake = false;
        source->clip = audioClip;
        // Priming: a first Play/Stop makes the clip ready so the first crash starts without delay.
        source->Play();
        source->Stop();
        source->spatialBlend = 1.0f;
        source->minDistance = kSourceMinDistance;
        source->maxDistance = kSourceMaxDistance;
        audioSources.push_back(source);
    }
}

void AudioManager::Start() {
    Host::AudioListener::SetVolume(Host::Preferences::GetFloat(kVolumeKey, kDefaultVolume));
}

void AudioManager::OnDestroy() {
    if (_instance == this)
        _instance = nullptr;
}

// Nothing marks the returned source as taken, so the caller should start it before asking again or
// may get the same one. Null means every source is busy, or the pool is empty.
Host::AudioSource* AudioManager::GetAvailableSource() const {
    for (Host::AudioSource* s : audioSources)
        if (s && !s->isPlaying())
            return s;
    return nullptr;
}

} // namespace NorvikEngine::Visuals
