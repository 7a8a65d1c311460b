// The host's own component types, registered by HostApp::Initialize.
#pragma once

namespace NorvikEngine::Host {

/// Registers the host's own component types (cameras, lights, renderers, audio, particles, UI,
/// the input probe) with their authored settings.
void RegisterBuiltinComponents();

} // namespace NorvikEngine::Host
