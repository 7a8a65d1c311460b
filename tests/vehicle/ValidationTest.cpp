// Bad set-up records fail their command with a message naming the bad item and add nothing.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "VehicleRig.h"

using namespace NorvikEngine;
using VehicleRig::Rig;

namespace {

// Only std::runtime_error is turned into text; another exception type passes through and fails the
// test. If nothing is thrown, the result contains no message and the searches in the callers fail.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(VehicleValidation, WheelRecordsAreCheckedAgainstTheSoftBody) {
    struct Case {
        const char* name;
        // The edit receives the tread vector as well because the record points into it. Changing
        // an element in place is therefore visible to the record, whereas growing the vector could
        // move its storage and leave the pointer dangling.
        std::function<void(d_wheel_comp_data&, std::vector<int32_t>&)> edit;
        const char* message;
    } cases[] = {
        {"hub out of range", [](auto& r, auto&) { r.hub_node_a = 500; }, "hub_node_a 500 is out of range"},
        {"negative hub", [](auto& r, auto&) { r.hub_node_b = -1; }, "hub_node_b -1"},
        {"reaction node", [](auto& r, auto&) { r.reaction_node_b = 99; }, "reaction_node_b 99"},
        {"tread node", [](auto&, auto& tread) { tread[3] = 1000; }, "tread_nodes[3] 1000"},
        {"negative tread count", [](auto& r, auto&) { r.tread_count = -2; }, "tread_count -2"},
        {"missing tread array", [](auto& r, auto&) { r.tread_nodes = nullptr; }, "tread_nodes is null"},
    };
    for (const auto& c : cases) {
        // Each case gets its own rig, so a component added by mistake cannot affect the next
        // count.
        Rig rig;
        auto w = rig.AddWheelNodes({0, 0.3f, 0});
        d_wheel_comp_data record = VehicleRig::WheelRecord(5, w);
        c.edit(record, w.tread);
        // The count is taken before the attempt because the rig already owns a component; a
        // rejected wheel must leave it unchanged.
        const size_t before = rig.object->components.size();
        const std::string message = ErrorOf([&] { rig.Add(TypeId::Wheel, &record); });
        EXPECT_NE(message.find("Wheel 5"), std::string::npos) << c.name << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(rig.object->components.size(), before) << c.name;
    }
}

TEST(VehicleValidation, WheelAndSteeringNeedASoftBody) {
    // A bare object is used instead of a Rig, which would bring its own soft body. The wheel's
    // tread array and count agree, leaving the absent body as the reason for the failure.
    auto object = std::make_shared<Object>();
    object->id = 9;
    std::vector<int32_t> tread{0, 1};
    d_wheel_comp_data wheel{};
    wheel.component_id = 3;
    wheel.tread_count = 2;
    wheel.tread_nodes = tread.data();
    d_steering_data steering{0, 1, 0.3f, 1.5f, 2, 0, nullptr};
    EXPECT_NE(ErrorOf([&] {
                  Initializer::InitializeComponent(object, TypeId::Wheel, &wheel);
              }).find("no soft body"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] {
                  Initializer::InitializeComponent(object, TypeId::Steering, &steering);
              }).find("no soft body"),
              std::string::npos);
    EXPECT_TRUE(object->components.empty());
}

TEST(VehicleValidation, SteeringEdgesAreChecked) {
    // With two steering edges the valid indices are 0 and 1, so 2 is the first one past the end.
    // Each case spoils one side and keeps the other valid, which ties the message to the right
    // field.
    for (auto [left, right, message] :
         {std::tuple{2, 1, "left_edge 2"}, std::tuple{0, -1, "right_edge -1"}}) {
        Rig rig;
        rig.AddSteeringEdges();
        d_steering_data record{left, right, 0.3f, 1.5f, 2, 0, nullptr};
        const std::string error = ErrorOf([&] { rig.Add(TypeId::Steering, &record); });
        EXPECT_NE(error.find(message), std::string::npos) << error;
        // The one remaining component is the rig's own; no steering was added.
        EXPECT_EQ(rig.object->components.size(), 1u);
    }
}

} // namespace
