#include "softbody/NodeWorld.h"

#include <stdexcept>
#include <utility>

namespace NorvikEngine {
namespace {

// Constant-initialised, so the collision layer's registration from its own static initialiser
// cannot be overwritten by this file's.
NodeWorldSource nodeWorldSource = nullptr;

} // namespace

NodeWorldSource SetNodeWorldSource(NodeWorldSource source) {
    return std::exchange(nodeWorldSource, source);
}

NodeWorld* GetNodeWorld() {
    if (!nodeWorldSource) {
        throw std::logic_error("No world for soft-body nodes: the collision world registers itself at load");
    }
    return nodeWorldSource();
}

} // namespace NorvikEngine
