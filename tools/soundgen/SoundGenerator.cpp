#include "SoundGenerator.h"

#include "ContentFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace NorvikContent {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Small deterministic noise source (xorshift), uniform in [-1, 1].
class Noise {
public:
    explicit Noise(std::uint32_t seed) : _s(seed) {}
    float Next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return static_cast<float>(_s) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t _s;
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

/// Scales to a peak of `peak` so every clip uses the same headroom.
void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s)
            v *= peak / m;
}

} // namespace

std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int rate) {
    std::vector<std::uint8_t> out;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, static_cast<std::uint32_t>(rate));
    Put32(out, static_cast<std::uint32_t>(rate * 2));
    Put16(out, 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float v : samples) {
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return out;
}

// Engine at idle: a four-cylinder firing at 30 Hz (900 rpm), i.e. a pulse train whose harmonics
// fall off, with a little combustion noise. The clip is a whole number of firing periods long so
// it loops without a click; the car audio raises its pitch with the rpm.
std::vector<float> EngineLoop(int rate) {
    const double firing = 30.0;
    const int periods = 30;
    const auto n = static_cast<std::size_t>(std::lround(rate * periods / firing));
    std::vector<float> s(n);
    Noise noise(0x5EED1234u);
    float lowNoise = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin(kTwoPi * firing * h * t + 0.7 * h) / std::pow(h, 1.1);
        v += 0.5 * std::sin(kTwoPi * firing * 0.5 * t); // crank half-order rumble
        // Each firing stroke opens with a short burst of noise.
        const double phase = std::fmod(t * firing, 1.0);
        lowNoise = 0.9f * lowNoise + 0.1f * noise.Next();
        v += 3.0 * lowNoise * std::exp(-phase * 8.0);
        s[i] = static_cast<float>(v);
    }
    Normalise(s, 0.8f);
    return s;
}

// Tyre squeal: band-passed noise around 1 kHz with a wavering tone. The last 0.1 s is crossfaded
// into the start so the loop is seamless.
std::vector<float> SkidLoop(int rate) {
    const auto n = static_cast<std::size_t>(rate);
    const auto fade = static_cast<std::size_t>(rate / 10);
    std::vector<float> raw(n + fade);
    Noise noise(0xC0FFEEu);
    // Two-pole resonator at 1050 Hz.
    const double f0 = 1050.0, q = 12.0;
    const double w = kTwoPi * f0 / rate, r = 1.0 - w / (2.0 * q);
    const double a1 = 2.0 * r * std::cos(w), a2 = -r * r;
    double y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double y = noise.Next() + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        const double tone = std::sin(kTwoPi * (980.0 * t + 6.0 * std::sin(kTwoPi * 3.0 * t)));
        raw[i] = static_cast<float>(0.08 * y + 0.35 * tone);
    }
    std::vector<float> s(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = k * s[i] + (1.0f - k) * raw[n + i];
    }
    Normalise(s, 0.7f);
    return s;
}

// Crash: a low thump, a burst of crunching noise and a few decaying metallic partials.
std::vector<float> Crash(int rate) {
    const auto n = static_cast<std::size_t>(rate * 1.2);
    std::vector<float> s(n);
    Noise noise(0xBADCAFEu);
    const double partials[] = {311.0, 523.0, 787.0, 1243.0, 1877.0};
    float crunch = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = std::sin(kTwoPi * (55.0 * t - 20.0 * t * t)) * std::exp(-t * 9.0) * 1.5;
        crunch = 0.6f * crunch + 0.4f * noise.Next();
        // Crunch comes in a few irregular bursts over the first 0.3 s.
        const double bursts = 0.6 + 0.4 * std::sin(kTwoPi * 23.0 * t) * std::sin(kTwoPi * 7.0 * t);
        v += crunch * std::exp(-t * 6.0) * bursts;
        for (std::size_t p = 0; p < std::size(partials); ++p)
            v += 0.15 * std::sin(kTwoPi * partials[p] * t + p) * std::exp(-t * (3.0 + p));
        s[i] = static_cast<float>(v);
    }
    // Soft attack (2 ms) avoids a click at the start.
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate / 500); ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(rate / 500);
    Normalise(s, 0.9f);
    return s;
}

std::vector<std::string> GenerateSounds(const std::filesystem::path& assetsRoot) {
    const int rate = 44100;
    ContentWriter out(assetsRoot);
    const auto write = [&](const char* name, const std::vector<float>& s) {
        const std::vector<std::uint8_t> bytes = EncodeWav(s, rate);
        out.WriteBytes(std::string("sounds/") + name + ".wav", bytes.data(), bytes.size());
    };
    write("engine_loop", EngineLoop(rate));
    write("skid_loop", SkidLoop(rate));
    write("crash", Crash(rate));
    return out.written();
}

} // namespace NorvikContent
