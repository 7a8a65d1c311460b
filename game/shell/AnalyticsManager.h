// AnalyticsManager: starts the host's online services when its scene starts and, with the
// player's consent, the host analytics service's collection.
#pragma once

#include "host/scene/Node.h"

namespace NorvikEngine::Shell {

class AnalyticsManager : public Host::Behaviour {
protected:
    void Start() override;
};

} // namespace NorvikEngine::Shell
