// Sound generator: synthesises the game's sounds (engine loop, skid loop, crash) as 16-bit mono
// WAV files. Everything is computed from fixed seeds, so the files are identical on every run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace NorvikContent {

/// A mono 16-bit PCM WAV file of `samples` at `rate` Hz.
std::vector<std::uint8_t> EncodeWav(const std::vector<float>& samples, int rate);

std::vector<float> EngineLoop(int rate);
std::vector<float> SkidLoop(int rate);
std::vector<float> Crash(int rate);

/// Writes every sound under `assetsRoot`/sounds; returns the paths relative to `assetsRoot`.
std::vector<std::string> GenerateSounds(const std::filesystem::path& assetsRoot);

} // namespace NorvikContent
