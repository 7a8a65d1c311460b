// Construction of a soft body from its 88-byte set-up record (component type id 1) and the
// per-node connectivity lists.
#pragma once

#include <memory>

#include "norvik/norvik_records_softbody.h"
#include "softbody/SoftBodyTypes.h"

class Object;

namespace NorvikEngine {

class SoftBodyComponent;

/// Builds the soft body and adds it to object. A null skeleton, a skeleton without nodes, or an
/// edge end, shock edge or axis index out of range throws std::runtime_error naming the bad item;
/// nothing is added to object then.
void init_SoftBodyComponent(std::shared_ptr<Object>& object, const d_softbody_comp_data& record);

/// Fills nodeNeighbours and nodeEdges of body from its edges, in ascending edge index.
void calcNodeConnectivityGraph(SoftBodyComponent& body);

} // namespace NorvikEngine
