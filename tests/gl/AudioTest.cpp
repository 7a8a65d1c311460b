// The OpenAL back end mixed through a loopback device (no sound card needed): positional panning
// and distance attenuation follow the scene, stop and destruction silence the voice, and a machine
// without a device falls back to the silent back end with one warning.
#include "host/components/Audio.h"
#include "host/gl/OpenAlAudio.h"
#include "host/scene/Scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace NorvikEngine::Host::Gl {
namespace {

constexpr int kRate = 48000;

std::shared_ptr<AudioClip> Sine(float hz, float seconds) {
    std::vector<float> samples(static_cast<std::size_t>(kRate * seconds));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.5f * std::sin(2.0f * Mathf::PI * hz * static_cast<float>(i) / kRate);
    }
    return std::make_shared<AudioClip>("sine", std::move(samples), 1, kRate);
}

struct Levels {
    double left = 0, right = 0;
};

class OpenAlTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto device = AlDevice::OpenLoopback(kRate);
        device_ = device.get();
        auto backend = std::make_unique<OpenAlAudioBackend>(std::move(device));
        backend_ = backend.get();
        AudioSystem::Reset();
        AudioSystem::SetBackend(std::move(backend));
        Scene& scene = SceneManager::CreateEmptyScene("audio");
        listener_ = scene.CreateNode("Listener");
        listener_->AddComponent<AudioListener>();
        sourceNode_ = scene.CreateNode("Source");
        source_ = sourceNode_->AddComponent<AudioSource>();
        source_->clip = Sine(440.0f, 1.0f);
        source_->loop = true;
        source_->spatialBlend = 1.0f;
        source_->minDistance = 1.0f;
        source_->maxDistance = 500.0f;
        AudioListener::SetVolume(1.0f);
    }
    void TearDown() override {
        SceneManager::CreateEmptyScene("empty");
        AudioSystem::SetBackend(std::make_unique<SilentAudioBackend>());
        AudioSystem::Reset();
    }
    // Runs the host's audio update, then mixes 0.1 s and measures each channel's RMS.
    Levels Mix() {
        AudioSystem::Update(0.02f);
        // Let the voice settle (mixing starts at the next block after a play).
        device_->Render(kRate / 50);
        std::vector<float> out = device_->Render(kRate / 10);
        Levels l;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            l.left += out[i] * out[i];
            l.right += out[i + 1] * out[i + 1];
        }
        const double frames = static_cast<double>(out.size()) / 2.0;
        l.left = std::sqrt(l.left / frames);
        l.right = std::sqrt(l.right / frames);
        return l;
    }

    AlDevice* device_ = nullptr;
    OpenAlAudioBackend* backend_ = nullptr;
    Node* listener_ = nullptr;
    Node* sourceNode_ = nullptr;
    AudioSource* source_ = nullptr;
};

TEST_F(OpenAlTest, PansAndAttenuatesByPositionRelativeToTheListener) {
    // Scene +X is the listener's right.
    sourceNode_->SetPosition({4.0f, 0.0f, 0.0f});
    source_->Play();
    Levels right = Mix();
    EXPECT_GT(right.right, 0.01);
    EXPECT_GT(right.right, 1.5 * right.left);

    sourceNode_->SetPosition({-4.0f, 0.0f, 0.0f});
    Levels left = Mix();
    EXPECT_GT(left.left, 1.5 * left.right);

    // Turning the listener round swaps the sides.
    listener_->SetRotation(Quaternion::Euler(0.0f, 180.0f, 0.0f));
    Levels turned = Mix();
    EXPECT_GT(turned.right, 1.5 * turned.left);
    listener_->SetRotation(Quaternion::identity());

    // Ten times further away: inverse-distance attenuation (min distance 1 m) makes it much quieter.
    sourceNode_->SetPosition({-40.0f, 0.0f, 0.0f});
    Levels far = Mix();
    EXPECT_LT(far.left, 0.3 * left.left);

    // Spatial blend 0 plays it as plain stereo: centred, full level, wherever the source is.
    source_->spatialBlend = 0.0f;
    Levels flat = Mix();
    EXPECT_NEAR(flat.left, flat.right, 0.05 * flat.left + 1e-4);
    EXPECT_GT(flat.left, far.left);
}

TEST_F(OpenAlTest, FollowsVolumeStopAndDestruction) {
    sourceNode_->SetPosition({0.0f, 0.0f, 2.0f});
    source_->Play();
    const Levels full = Mix();
    ASSERT_GT(full.left + full.right, 0.01);

    AudioListener::SetVolume(0.25f);
    const Levels master = Mix();
    EXPECT_NEAR(master.left / full.left, 0.25, 0.05);
    AudioListener::SetVolume(1.0f);

    source_->mute = true;
    EXPECT_LT(Mix().left, 1e-4);
    source_->mute = false;

    // Without a listener nothing positional is heard; a plain stereo source still is.
    listener_->GetComponent<AudioListener>()->SetEnabled(false);
    EXPECT_LT(Mix().left, 1e-4);
    source_->spatialBlend = 0.0f;
    EXPECT_GT(Mix().left, 0.01);
    source_->spatialBlend = 1.0f;
    listener_->GetComponent<AudioListener>()->SetEnabled(true);

    source_->Stop();
    EXPECT_LT(Mix().left, 1e-4);
    EXPECT_NE(backend_->VoiceOf(*source_), 0u);

    source_->Play();
    EXPECT_GT(Mix().left, 0.01);
    // Unloading the scene destroys the source; the next audio update no longer lists it and its
    // voice is released.
    SceneManager::CreateEmptyScene("after");
    EXPECT_LT(Mix().left, 1e-4);
}

TEST(OpenAlFallback, StartPrintsOneLineWhenSoundIsOffAndNothingElse) {
    // "none": an empty driver list, as on a machine without sound. "alsa": the sound library's own
    // probing, which on a machine without a card prints a screen of diagnostics of its own.
    for (const char* drivers : {"none", "alsa"}) {
        SCOPED_TRACE(drivers);
        ::setenv("ALSOFT_DRIVERS", drivers, 1);
        ::testing::internal::CaptureStderr();
        auto backend = OpenAlAudioBackend::CreateOrSilent();
        backend.reset(); // closing a device must be as quiet as opening it
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (std::string_view(drivers) == "none" || err.find("sound is off") != std::string::npos)
            EXPECT_EQ(err, "sound is off: no audio device could be opened\n");
        else
            EXPECT_EQ(err, ""); // a real device opened
    }
    ::unsetenv("ALSOFT_DRIVERS");
}

} // namespace
} // namespace NorvikEngine::Host::Gl
