// The headless demo drive: opens a track and drives the player's car with a fixed script (full
// throttle, a long bend, braking to a stop, backing up, rolling out), or with the run's input
// script when one is given, printing speed, engine speed and gear twice a second of game time.
// Runs through the headless loop, so telemetry and the exit status are those of any headless run.
#pragma once

#include "host/app/HostApp.h"

#include <cstdio>
#include <span>

namespace NorvikEngine::Shell {

/// One leg of the demo script: until `until` s of game time the axes are held at these values.
struct DemoLeg {
    float until;
    float vertical; ///< throttle (> 0) or brake (< 0) axis
    float horizontal;
    const char* what;
};

/// The demo's legs in order; braking at a standstill engages reverse, so the "brake" leg ends with
/// the car backing up.
std::span<const DemoLeg> DemoScript();

/// Runs the demo with the host options given (headless; scene and frame count from the options,
/// frames < 0 for the whole script). Returns the process exit status. The report goes to `out`,
/// or to standard error when the telemetry takes standard output.
int RunDemoDrive(Host::RunOptions options, std::FILE* out = stdout);

} // namespace NorvikEngine::Shell
