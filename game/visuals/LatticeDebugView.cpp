/*
 * Draws the lattice of each soft body found in the scene, once per frame after the regular
 * updates. Node positions are looked up by the indices stored in the edges, live edges get a
 * colour computed from their strain, and broken edges and contact crosses follow on top. It only
 * reads the bodies and keeps no state of its own.
 */
#include "visuals/LatticeDebugView.h"

#include "bridge/SoftBodyComponent.h"

#include "host/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Visuals {

const Host::Color LatticeDebugView::kBrokenColour{1.0f, 0.0f, 1.0f, 1.0f};
const Host::Color LatticeDebugView::kContactColour{1.0f, 0.9f, 0.0f, 1.0f};

Host::Color LatticeDebugView::StrainColour(float length, float restLength) {
    const Host::Color rest{0.6f, 0.6f, 0.6f, 1.0f};
    // The negated comparison also catches a NaN rest length. Such edges, and those of non-finite
    // length, are drawn grey instead of dividing by a useless value.
    if (!(restLength > 1e-6f) || !std::isfinite(length))
        return rest;
    const float strain = (length - restLength) / restLength;
    // An edge of 0.51 m with a rest length of 0.5 m has strain 0.02, so t is 0.4 and the colour is
    // (0.76, 0.4, 0.38), a little under halfway from grey to red.
    const float t = std::clamp(std::fabs(strain) / kFullStrain, 0.0f, 1.0f);
    const Host::Color full =
        strain > 0.0f ? Host::Color(1.0f, 0.1f, 0.05f, 1.0f) : Host::Color(0.1f, 0.3f, 1.0f, 1.0f);
    return Host::Color(rest.r + (full.r - rest.r) * t, rest.g + (full.g - rest.g) * t,
                       rest.b + (full.b - rest.b) * t, 1.0f);
}

void LatticeDebugView::DrawBody(const Bridge::SoftBodyComponent& body) {
    const auto& nodes = body.NodePositions();
    // Gives null for an index outside the node list, and callers then skip the edge.
    auto at = [&](std::int32_t i) -> const Host::Vector3* {
        return i >= 0 && static_cast<std::size_t>(i) < nodes.size() ? &nodes[static_cast<std::size_t>(i)]
                                                                    : nullptr;
    };
    const auto& edges = body.Edges();
    const auto& rest = body.RestLengths();
    // Edges and rest lengths are matched by index, so the loop stops at the shorter list.
    for (std::size_t e = 0; e < edges.size() && e < rest.size(); ++e) {
        const Host::Vector3* a = at(edges[e].first);
        const Host::Vector3* b = at(edges[e].second);
        if (a && b)
            Host::DebugDraw::DrawLine(*a, *b, StrainColour((*a - *b).magnitude(), rest[e]));
    }
    // Broken edges last, so they show over the live lattice.
    for (const Bridge::EdgeNodes& broken : body.BrokenEdges()) {
        const Host::Vector3* a = at(broken.first);
        const Host::Vector3* b = at(broken.second);
        if (a && b)
            Host::DebugDraw::DrawLine(*a, *b, kBrokenColour);
    }
    body.CheckPhysicsHits([](const Bridge::SbRaycastHit& hit) {
        const float s = kContactCross;
        const Host::Vector3 p = hit.Position;
        Host::DebugDraw::DrawLine(p - Host::Vector3(s, 0, 0), p + Host::Vector3(s, 0, 0), kContactColour);
        Host::DebugDraw::DrawLine(p - Host::Vector3(0, s, 0), p + Host::Vector3(0, s, 0), kContactColour);
        Host::DebugDraw::DrawLine(p - Host::Vector3(0, 0, s), p + Host::Vector3(0, 0, s), kContactColour);
    });
}

void LatticeDebugView::LateUpdate() {
    // Leaves before the scene search, so the view costs next to nothing while switched off.
    if (!Host::DebugDraw::enabled())
        return;
    for (const Bridge::SoftBodyComponent* body :
         Host::SceneManager::FindObjectsOfType<Bridge::SoftBodyComponent>())
        DrawBody(*body);
}

} // namespace NorvikEngine::Visuals
