// A sound asset (assets/sounds/<name>.wav): interleaved float samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

class AudioClip {
public:
    /// Interleaved float samples in [-1, 1].
    AudioClip(std::string name, std::vector<float> samples, int channels, int frequency);
    /// Reads a WAV file; throws std::runtime_error naming the file on a bad or missing file.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
    /// Clip `name` of assets/sounds (".wav" when the name has no extension).
    static std::shared_ptr<AudioClip> Load(const std::string& name);

    const std::string& name() const { return _name; }
    int channels() const { return _channels; }
    int frequency() const { return _frequency; } ///< samples per second per channel, Hz
    std::int64_t samples() const {
        return _channels ? static_cast<std::int64_t>(_data.size()) / _channels : 0;
    }
    float length() const { return _frequency ? static_cast<float>(samples()) / _frequency : 0.0f; } ///< s
    const std::vector<float>& data() const { return _data; }

private:
    std::string _name;
    std::vector<float> _data;
    int _channels;
    int _frequency;
};

} // namespace NorvikEngine::Host
