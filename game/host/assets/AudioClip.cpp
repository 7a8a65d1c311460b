// Audio clips read from WAV files (PCM 16-bit or float32).
#include "host/assets/AudioClip.h"

#include "host/core/Resources.h"

#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host {

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : _name(std::move(name)), _data(std::move(samples)), _channels(channels), _frequency(frequency) {
    // The message uses `_name` because the parameter has already been moved from. The sample count
    // is not checked against the channels; samples() rounds down, so 5 values in 2 channels count
    // as 2.
    if (channels < 1 || frequency < 1)
        throw std::invalid_argument("clip '" + _name + "': channels and frequency must be positive");
}

namespace {
// Puts the bytes together from lowest to highest, as WAV stores them, whatever the alignment of
// `p` or the byte order of the host. The top byte is widened first because shifting it as an int
// could overflow.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& name) {
    return LoadWav(Assets::PathOf("sounds", name, ".wav").string());
}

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
    // Walks the chunks, each a 4-byte id, a 4-byte size and a body, and skips the ids it does not
    // know. Fewer than 8 bytes left over at the end are ignored.
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        std::uint32_t size = U32(&bytes[pos + 4]);
        const std::uint8_t* body = &bytes[pos + 8];
        // The loop condition guarantees that the subtraction cannot wrap. This check is what
        // allows the body to be read below without further tests.
        if (size > bytes.size() - pos - 8)
            throw bad("chunk runs past the end of the file");
        // A format chunk under 16 bytes is passed over, because the bit depth sits at offset 14.
        // The file then fails below as having no format.
        if (std::memcmp(&bytes[pos], "fmt ", 4) == 0 && size >= 16) {
            format = U16(body);
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
        } else if (std::memcmp(&bytes[pos], "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        // Chunks start on even offsets, so an odd size is followed by a padding byte: a body of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!data || channels < 1 || rate < 1)
        throw bad("missing fmt or data chunk");
    std::vector<float> samples;
    if (format == 1 && bits == 16) {
        samples.resize(dataSize / 2);
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1. An odd last byte
        // was already dropped by the halving above.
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

} // namespace NorvikEngine::Host
