// The headless demo drive: opens a track and drives the player's car with a fixed script (full
// throttle, a long bend, braking to a stop, backing up, rolling out), printing speed, engine speed
// and gear twice a second of game time.
#pragma once

#include "host/HostApp.h"

#include <cstdio>

namespace NorvikEngine::Shell {

/// Runs the demo with the host options given (headless; scene and frame count from the options,
/// frames < 0 for the whole script). Returns the process exit status.
int RunDemoDrive(Host::RunOptions options, std::FILE* out = stdout);

} // namespace NorvikEngine::Shell
