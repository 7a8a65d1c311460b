/* Bridge records: vehicle drivetrain (wheel, engine, differential, transmission, steering,
 * stability control). Every pointer is an address in the host's memory. Set-up arrays (tread
 * nodes, torque points, gear ratios) need only live while the creating command runs; the
 * exchange cells (the *_in and *_out pointers) must stay valid for the component's lifetime. */
#ifndef NORVIK_RECORDS_VEHICLE_H
#define NORVIK_RECORDS_VEHICLE_H

#include <stddef.h>

#include "norvik_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Wheel (type id 3): tread forces, brakes and contact results on nodes of the car's soft body. */
typedef struct d_wheel_comp_data {
    int32_t component_id;         /**< host id of this wheel; differentials name their wheels by it */
    int32_t wheel_side;           /**< -1 swaps which hub the even-numbered tread nodes belong to */
    int32_t tread_count;          /**< entries in tread_nodes */
    int32_t brake_type;           /**< 0 none, 1 service+hand, 2/3 also steering brake, 4 service only */
    int32_t reaction_node_a;      /**< soft-body node index of the reaction pair, first */
    int32_t reaction_node_b;      /**< soft-body node index of the reaction pair, second */
    int32_t hub_node_a;           /**< soft-body node index, first axle node */
    int32_t hub_node_b;           /**< soft-body node index, second axle node */
    int32_t reserved;             /**< always 0, not read */
    float mass;                   /**< wheel mass, kg */
    float radius;                 /**< wheel radius, m */
    float brake_force;            /**< maximum service-brake torque, N·m */
    float hand_brake_force;       /**< hand-brake torque, N·m */
    int32_t pad0;                 /**< padding */
    const int32_t* tread_nodes;   /**< tread_count node indices; even/odd entries alternate hubs */
    float* torque_out;            /**< receives the applied torque, N·m */
    float* speed_out;             /**< receives the tread speed, m/s */
    norvik_float3* slip_out;      /**< receives the mean slip vector, m/s */
    norvik_float3* force_out;     /**< receives the mean contact normal force, N */
    norvik_float3* hit_point_out; /**< receives the contact point, world metres */
} d_wheel_comp_data;

/** Engine and gearbox (type id 12). */
typedef struct d_engine_data {
    float base_torque;          /**< peak torque, N·m; scales the torque curve */
    float stall_rpm;            /**< stall speed, rpm; used when > 0 */
    float clutch_force;         /**< clutch stiffness, N·m per rpm of slip; negative means 5000 */
    float max_rpm;              /**< maximum engine speed, rpm; absolute value used */
    float min_rpm;              /**< lowest working speed, rpm; absolute value used */
    float idle_rpm;             /**< idle speed, rpm; used when > 0 */
    float inertia;              /**< engine inertia, used as given */
    float braking_torque;       /**< friction torque magnitude, N·m; used when > 0 */
    float clutch_inertia;       /**< not read */
    float clutch_time;          /**< clutch release/engage time within a shift, s; used when > 0 */
    float shift_time;           /**< duration of a shift, s; used when > 0 */
    float final_ratio;          /**< final drive ratio, multiplied into every gear ratio */
    int32_t torque_point_count; /**< number of (rpm, factor) pairs in torque_points */
    int32_t pad0;
    const float* torque_points; /**< torque_point_count pairs: engine rpm, torque factor */
    int32_t gear_ratio_count;   /**< entries in gear_ratios */
    int32_t pad1;
    const float* gear_ratios; /**< reverse, neutral, then first, second, ... gear */
    float* rpm_out;           /**< receives the engine speed, rpm */
    float* torque_out;        /**< receives the clutch torque, N·m */
    const float* throttle_in; /**< throttle input, [0, 1] */
    const float* brake_in;    /**< brake input, [0, 1] */
    int32_t* gear_out;        /**< receives the gear: -1 reverse, 0 neutral, 1.. forward */
} d_engine_data;

/** Differential (type id 13): joins two wheels of one object. */
typedef struct d_differential_data {
    int32_t component_id;   /**< host id of the differential */
    int32_t left_wheel_id;  /**< component_id of the left wheel */
    int32_t right_wheel_id; /**< component_id of the right wheel */
    uint8_t is_drive;       /**< 1 when the engine drives this differential */
    uint8_t pad[3];         /**< sent as zero */
} d_differential_data;

/** Transmission (type id 14): stored by the engine, never acted on. */
typedef struct d_transmission_data {
    int32_t gear_ratio_count;
    int32_t pad0;
    const float* gear_ratios; /**< gear_ratio_count floats */
    float scalars[6];         /**< meaning not defined; kept as sent */
    uint64_t values[4];       /**< meaning not defined; kept as sent */
} d_transmission_data;

/** Steering (type id 16): turns the steered wheels by lengthening two soft-body edges. */
typedef struct d_steering_data {
    int32_t left_edge;        /**< index of the left steering edge in the soft body */
    int32_t right_edge;       /**< index of the right steering edge */
    float steer_range;        /**< relative edge length change at full lock is steer_range/2 */
    float steer_speed;        /**< follow rate of the steering value, 1/s, before the speed factor */
    float steer_return_speed; /**< return-to-centre rate when the input is 0, 1/s */
    int32_t pad0;
    const float* steering_in; /**< steering input, [-1, 1] */
} d_steering_data;

/** Stability control (type id 17): traction control and anti-lock pulses. */
typedef struct d_esc_data {
    float tc_force;     /**< traction-control exponent, limited to [1, 20] */
    float tc_rate;      /**< traction-control pulse rate, Hz */
    float ab_force;     /**< anti-lock exponent, limited to [1, 20] */
    float ab_min_speed; /**< anti-lock minimum body speed, km/h */
    float ab_rate;      /**< anti-lock pulse rate, Hz */
    int32_t pad0;
    const uint8_t* tc_enabled_in;  /**< one-byte bool: traction control on */
    const uint8_t* abs_enabled_in; /**< one-byte bool: anti-lock on */
    float* speed_out;              /**< receives the body's forward speed, m/s */
} d_esc_data;

#ifdef __cplusplus
}
#endif

NORVIK_CHECK_LAYOUT(sizeof(d_wheel_comp_data) == 104);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, component_id) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, wheel_side) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, tread_count) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, brake_type) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, reaction_node_a) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, reaction_node_b) == 20);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, hub_node_a) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, hub_node_b) == 28);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, reserved) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, mass) == 36);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, radius) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, brake_force) == 44);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, hand_brake_force) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, tread_nodes) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, torque_out) == 64);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, speed_out) == 72);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, slip_out) == 80);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, force_out) == 88);
NORVIK_CHECK_LAYOUT(offsetof(d_wheel_comp_data, hit_point_out) == 96);

NORVIK_CHECK_LAYOUT(sizeof(d_engine_data) == 120);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, base_torque) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, stall_rpm) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, clutch_force) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, max_rpm) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, min_rpm) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, idle_rpm) == 20);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, inertia) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, braking_torque) == 28);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, clutch_inertia) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, clutch_time) == 36);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, shift_time) == 40);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, final_ratio) == 44);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, torque_point_count) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, torque_points) == 56);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, gear_ratio_count) == 64);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, gear_ratios) == 72);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, rpm_out) == 80);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, torque_out) == 88);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, throttle_in) == 96);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, brake_in) == 104);
NORVIK_CHECK_LAYOUT(offsetof(d_engine_data, gear_out) == 112);

NORVIK_CHECK_LAYOUT(sizeof(d_differential_data) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_differential_data, component_id) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_differential_data, left_wheel_id) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_differential_data, right_wheel_id) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_differential_data, is_drive) == 12);

NORVIK_CHECK_LAYOUT(sizeof(d_transmission_data) == 72);
NORVIK_CHECK_LAYOUT(offsetof(d_transmission_data, gear_ratio_count) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_transmission_data, gear_ratios) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_transmission_data, scalars) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_transmission_data, values) == 40);

NORVIK_CHECK_LAYOUT(sizeof(d_steering_data) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, left_edge) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, right_edge) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, steer_range) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, steer_speed) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, steer_return_speed) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_steering_data, steering_in) == 24);

NORVIK_CHECK_LAYOUT(sizeof(d_esc_data) == 48);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, tc_force) == 0);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, tc_rate) == 4);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, ab_force) == 8);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, ab_min_speed) == 12);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, ab_rate) == 16);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, tc_enabled_in) == 24);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, abs_enabled_in) == 32);
NORVIK_CHECK_LAYOUT(offsetof(d_esc_data, speed_out) == 40);

#ifdef __cplusplus
namespace NorvikEngine::CSBridge {
using ::d_differential_data;
using ::d_engine_data;
using ::d_esc_data;
using ::d_steering_data;
using ::d_transmission_data;
using ::d_wheel_comp_data;
} // namespace NorvikEngine::CSBridge
#endif

#endif
