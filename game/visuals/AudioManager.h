// AudioManager: a small pool of positional audio sources for one-shot sounds (crashes). Each pooled
// source sits on its own child node so it can be moved to where the sound happens. When its scene
// starts it also applies the stored master volume ("SOUND_VOLUME_VALUE") to the listener.
#pragma once

#include "host/components/Audio.h"
#include "host/scene/Node.h"

#include <memory>
#include <vector>

namespace NorvikEngine::Visuals {

class AudioManager : public Host::Behaviour {
public:
    static constexpr const char* kVolumeKey = "SOUND_VOLUME_VALUE";
    static constexpr float kDefaultVolume = 0.8f;   ///< listener volume, [0, 1]
    static constexpr float kSourceMinDistance = 15; ///< m: full volume within
    static constexpr float kSourceMaxDistance = 50; ///< m: attenuation stops here

    int audioSourcesCount = 0;                    ///< pool size
    std::shared_ptr<Host::AudioClip> audioClip;   ///< clip every pooled source is primed with
    std::vector<Host::AudioSource*> audioSources; ///< the pool, creation order

    ~AudioManager() override;

    /// The shared instance (the last one created that is still alive), or null.
    static AudioManager* instance() { return _instance; }
    /// The first pooled source that is not playing, or null when all are busy.
    Host::AudioSource* GetAvailableSource() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline AudioManager* _instance = nullptr;
};

} // namespace NorvikEngine::Visuals
