// White-box rigs for the drivetrain: an object whose soft body is filled by hand (no skeleton, no
// collision), wheels laid out around an axle along +x, and record helpers. Components are started
// one by one, so the soft body's own step never runs and each test moves nodes itself.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "app/Initializer.h"
#include "app/Object.h"
#include "softbody/SoftBodyComponent.h"
#include "vehicle/DifferentialComponent.h"
#include "vehicle/ESCComponent.h"
#include "vehicle/EngineComponent.h"
#include "vehicle/SteeringComponent.h"
#include "vehicle/WheelComponent.h"

namespace VehicleRig {

using namespace NorvikEngine;

/// Nodes of one wheel in the rig's node array.
struct WheelNodes {
    int hubA = 0, hubB = 0, reactionA = 0, reactionB = 0;
    std::vector<int32_t> tread;
};

/// Tread radius of the rig's wheels, m.
inline constexpr float kTreadRadius = 0.3f;

/// An object with a hand-filled soft body. Node 0 is the body's reference node (axis centre),
/// node 1 marks forward (+z). Edges 0 and 1 are steering edges of rest length 1 m.
class Rig {
public:
    Rig() : object(std::make_shared<Object>()), body(std::make_shared<SoftBodyComponent>()) {
        object->id = 42;
        AddNode({0, 0, 0});
        AddNode({0, 0, 1});
        body->axis = SB_Axis{0, 0, 0, 1};
        object->AddComponent(body);
    }

    int AddNode(float3 position) {
        node_cl node;
        node.Mass = 1.0f;
        node.index = static_cast<int32_t>(body->nodes.size());
        node.position = position;
        node.local_position = position;
        body->nodes.push_back(node);
        body->nodeCount = static_cast<int32_t>(body->nodes.size());
        return node.index;
    }

    /// A wheel centred at `centre`: hubs 0.1 m either side along x, `treadCount` tread nodes on a
    /// circle of kTreadRadius in the hubs' planes (even ones at hub A, odd ones at hub B), and a
    /// reaction pair 1 m apart along z (perpendicular to the axle).
    WheelNodes AddWheelNodes(float3 centre, int treadCount = 8) {
        WheelNodes w;
        w.hubA = AddNode(centre + float3(-0.1f, 0, 0));
        w.hubB = AddNode(centre + float3(0.1f, 0, 0));
        for (int i = 0; i < treadCount; ++i) {
            const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(treadCount);
            const float x = (i % 2 == 0) ? -0.1f : 0.1f;
            w.tread.push_back(
                AddNode(centre + float3(x, kTreadRadius * std::cos(angle), kTreadRadius * std::sin(angle))));
        }
        w.reactionA = AddNode(centre + float3(0, 0.5f, 0.5f));
        w.reactionB = AddNode(centre + float3(0, 0.5f, -0.5f));
        return w;
    }

    /// Gives every tread node of w the velocity of a wheel turning so that its tread moves at
    /// `speed` m/s in the wheel's own tangential sense (hubs at rest).
    void SpinTread(const WheelNodes& w, float speed) {
        const float3 axle(1, 0, 0);
        for (size_t i = 0; i < w.tread.size(); ++i) {
            node_cl& tread = body->nodes[static_cast<size_t>(w.tread[i])];
            const node_cl& hub = body->nodes[static_cast<size_t>(i % 2 == 0 ? w.hubA : w.hubB)];
            const float3 r = tread.position - hub.position;
            tread.velocity = axle.cross(r) / r.length() * speed;
        }
    }

    void AddSteeringEdges() {
        // Two edges from node 0 to node 1 with a rest length of 1 m.
        const size_t first = body->edges.size();
        body->edges.resize(first + 2);
        body->edgeRows.resize(first + 2);
        body->edgeRows.SetEnds(first, 0, 1);
        body->edgeRows.SetEnds(first + 1, 0, 1);
        body->edgeRows.rest_length[first] = body->edgeRows.rest_length[first + 1] = 1.0f;
        body->edgeCount = static_cast<int32_t>(body->edges.size());
    }

    node_cl& Node(int index) { return body->nodes[static_cast<size_t>(index)]; }

    /// Reserve space before adding nodes so node pointers taken by components stay valid.
    void Reserve(size_t nodes) { body->nodes.reserve(nodes); }

    void Add(int typeId, void* record) { Initializer::InitializeComponent(object, typeId, record); }

    /// Starts every component except the soft body, in priority order.
    void StartDrivetrain() {
        std::stable_sort(object->components.begin(), object->components.end(),
                         [](const auto& a, const auto& b) { return a->GetPriority() < b->GetPriority(); });
        for (auto& component : object->components) {
            if (component.get() != body.get()) {
                component->Start();
            }
        }
    }

    /// One step of every component except the soft body, in list order.
    void StepDrivetrain() {
        for (auto& component : object->components) {
            if (component.get() != body.get()) {
                component->PhysicsUpdate();
            }
        }
    }

    template <class T> std::shared_ptr<T> Get(int n = 0) {
        auto all = object->GetComponents<T>();
        return static_cast<size_t>(n) < all.size() ? all[static_cast<size_t>(n)] : nullptr;
    }

    std::shared_ptr<Object> object;
    std::shared_ptr<SoftBodyComponent> body;
};

/// Wheel record for w with no output pointers (tests read the component).
inline d_wheel_comp_data WheelRecord(int32_t id, const WheelNodes& w, int32_t brakeType = 1) {
    d_wheel_comp_data r{};
    r.component_id = id;
    r.wheel_side = 1;
    r.tread_count = static_cast<int32_t>(w.tread.size());
    r.brake_type = brakeType;
    r.reaction_node_a = w.reactionA;
    r.reaction_node_b = w.reactionB;
    r.hub_node_a = w.hubA;
    r.hub_node_b = w.hubB;
    r.mass = 20.0f;
    r.radius = kTreadRadius;
    r.brake_force = 2000.0f;
    r.hand_brake_force = 3500.0f;
    r.tread_nodes = w.tread.data();
    return r;
}

/// A car-like engine: 450 N·m, 600..5000 rpm, five forward gears.
struct EngineSetup {
    std::vector<float> torque{1000, 0.6f, 2500, 0.9f, 4000, 1.0f, 5000, 0.85f};
    std::vector<float> ratios{3.5f, 0.0f, 3.2f, 2.1f, 1.5f, 1.1f, 0.9f};
    float throttle = 0, brake = 0, rpm = 0, torqueOut = 0;
    int32_t gear = -5;
    d_engine_data record{};

    EngineSetup() {
        record.base_torque = 450;
        record.stall_rpm = 500;
        record.clutch_force = 750;
        record.max_rpm = 5000;
        record.min_rpm = 600;
        record.idle_rpm = 900;
        record.inertia = 0.3f;
        record.braking_torque = 0;
        record.clutch_time = 0.1f;
        record.shift_time = 0.3f;
        record.final_ratio = 3.61f;
        Bind();
    }
    /// Points the record at this object's vectors and cells (call again after changing them).
    void Bind() {
        record.torque_point_count = static_cast<int32_t>(torque.size() / 2);
        record.torque_points = torque.data();
        record.gear_ratio_count = static_cast<int32_t>(ratios.size());
        record.gear_ratios = ratios.data();
        record.rpm_out = &rpm;
        record.torque_out = &torqueOut;
        record.throttle_in = &throttle;
        record.brake_in = &brake;
        record.gear_out = &gear;
    }
};

} // namespace VehicleRig
