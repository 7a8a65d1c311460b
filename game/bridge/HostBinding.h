// The host facilities the bridge stands on, and conversions between the host's vectors and the
// engine's record types (component by component; rotations keep x, y, z, w order).
#pragma once

#include "host/scene/Node.h"
#include "host/scene/Scene.h"

#include "norvik_engine.h"

namespace NorvikEngine::Bridge {

using BridgeBehaviour = Host::Behaviour;
using Host::Quaternion;
using Host::Vector3;

inline norvik_float3 ToFloat3(Vector3 v) {
    return {v.x, v.y, v.z};
}
inline Vector3 ToVector3(norvik_float3 v) {
    return {v.x, v.y, v.z};
}
inline norvik_quaternion ToQuaternion(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

} // namespace NorvikEngine::Bridge
