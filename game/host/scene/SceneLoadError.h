// The one error of scene and prefab files, shared by everything that reads them.
#pragma once

#include <stdexcept>

namespace NorvikEngine::Host {

/// A scene or prefab file that cannot be loaded. what() is the full message
/// ("<file>: node '<path>': <component>.<field>: <problem>").
class SceneLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace NorvikEngine::Host
