// The soft bodies' debug view (F3): every body's lattice drawn as debug lines. Edges are coloured
// by their strain against the rest length, the spring's load: grey near rest, red when stretched,
// blue when compressed, full colour at 5 %. Edges the engine reported broken are drawn magenta
// between their nodes' current positions, and nodes in contact this frame get a yellow cross.
// Draws nothing while debug drawing is off.
#pragma once

#include "host/components/Rendering.h"
#include "host/scene/Node.h"

namespace NorvikEngine::Bridge {
class SoftBodyComponent;
}

namespace NorvikEngine::Visuals {

class LatticeDebugView : public Host::Behaviour {
public:
    /// Strain at which an edge shows its full colour (0.05 = 5 % longer or shorter than at rest).
    static constexpr float kFullStrain = 0.05f;
    static constexpr float kContactCross = 0.08f; ///< half size of a contact marker, m
    static const Host::Color kBrokenColour;
    static const Host::Color kContactColour;

    /// Colour of an edge of `length` whose rest length is `restLength`, metres.
    static Host::Color StrainColour(float length, float restLength);
    /// Adds the lattice of one body to the frame's debug lines.
    static void DrawBody(const Bridge::SoftBodyComponent& body);

protected:
    void LateUpdate() override;
};

} // namespace NorvikEngine::Visuals
