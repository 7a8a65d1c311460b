// One edge of a soft body seen whole for white-box tests: the values the step keeps in the body's
// edge rows and the fields of its record, all by reference under their field names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "softbody/SoftBodyComponent.h"
#include "softbody/SoftBodyTypes.h"

namespace NorvikFixtures {

struct EdgeRef {
    const int32_t& node1;
    const int32_t& node2;
    float& rest_length;
    float& spring;
    float& damping;
    float& elastic_limit;
    float& stress;
    int32_t& type;
    uint8_t& broken;
    float& long_bound;
    float& short_bound;
    bool& is_master;
    int32_t& destroy_group;
    float& compress_limit;
    float& stretch_limit;
    float& strength;
    float& plastic_coef;
    float& sbd_spring;
    float& sbd_damp;
    float& precompression;
    float& base_rest_length;
    float& initial_strength;
    float& initial_elastic_limit;
    float& initial_spring;
    float& initial_damping;
};

/// Edge i of body (checked against the edge count).
inline EdgeRef EdgeOf(NorvikEngine::SoftBodyComponent& body, int i) {
    const auto e = static_cast<size_t>(i);
    NorvikEngine::edge_rows& r = body.edgeRows;
    NorvikEngine::edge_cl& c = body.edges.at(e);
    return EdgeRef{r.node1.at(e),
                   r.node2.at(e),
                   r.rest_length.at(e),
                   r.spring.at(e),
                   r.damping.at(e),
                   r.elastic_limit.at(e),
                   r.stress.at(e),
                   r.type.at(e),
                   r.broken.at(e),
                   r.long_bound.at(e),
                   r.short_bound.at(e),
                   c.is_master,
                   c.destroy_group,
                   c.compress_limit,
                   c.stretch_limit,
                   c.strength,
                   c.plastic_coef,
                   c.sbd_spring,
                   c.sbd_damp,
                   c.precompression,
                   c.base_rest_length,
                   c.initial_strength,
                   c.initial_elastic_limit,
                   c.initial_spring,
                   c.initial_damping};
}

} // namespace NorvikFixtures
