// The contact shadow must lie on the ground under the body's middle whichever way up the car is
// (on its roof the body frame's origin is up high), keep the car's heading, follow the slope of the
// terrain, and fade out as the car leaves the ground.
#include "PresentationTestSupport.h"

#include "visuals/CarShadow.h"

#include "host/components/Rendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace NorvikEngine::Visuals {
namespace {

using Host::Quaternion;
using Host::Vector3;

class CarShadowTest : public Testing::PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        origin = scene->CreateNode("ORIGIN_POINT");
        Host::Node* node = scene->CreateNode("Shadow");
        auto* renderer = node->AddComponent<Host::MeshRenderer>();
        shared = std::make_shared<Host::Material>("car_shadow");
        shared->shading = Host::Material::Shading::Transparent;
        renderer->sharedMaterials = {shared};
        shadow = node->AddComponent<CarShadow>();
        Frame(); // Start: the shadow takes its own copy of the material
    }

    Host::Node* origin = nullptr;
    CarShadow* shadow = nullptr;
    std::shared_ptr<Host::Material> shared;
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(CarShadowTest, LiesUnderTheBodyMiddleWhicheverWayUpAndFadesWithHeight) {
    const struct {
        const char* name;
        Quaternion rotation;
        float middleHeight; ///< of the body's middle above the flat ground, m
        Vector3 heading;
        float opacity;
    } cases[] = {
        {"upright", Quaternion::identity(), CarShadow::kBodyMiddle, {0, 0, 1}, 1.0f},
        {"on its roof", Quaternion::Euler(0, 0, 180), CarShadow::kBodyMiddle, {0, 0, 1}, 1.0f},
        {"on its side, turned right", Quaternion::Euler(0, 90, 90), CarShadow::kBodyMiddle, {1, 0, 0}, 1.0f},
        {"nose down", Quaternion::Euler(90, 0, 0), CarShadow::kBodyMiddle, {0, 0, 1}, 1.0f},
        {"jumping", Quaternion::identity(), CarShadow::kBodyMiddle + 1.5f, {0, 0, 1}, 0.5f},
        {"far up", Quaternion::identity(), 10.0f, {0, 0, 1}, 0.0f},
    };
    for (const auto& c : cases) {
        const Vector3 middle{3.0f, c.middleHeight, -5.0f};
        origin->SetPositionAndRotation(middle - c.rotation * Vector3::up() * CarShadow::kBodyMiddle,
                                       c.rotation);
        shadow->Place(*origin);
        ExpectNear(shadow->node().position(), {3.0f, CarShadow::kLift, -5.0f}, 1e-4f, c.name);
        ExpectNear(shadow->node().up(), Vector3::up(), 1e-4f, c.name);
        ExpectNear(shadow->node().forward(), c.heading, 1e-3f, c.name);
        EXPECT_NEAR(shadow->opacity(), c.opacity, 1e-3f) << c.name;
    }
    // Each car fades its own copy: the shared material is untouched.
    EXPECT_EQ(shared->color.a, 1.0f);
}

TEST_F(CarShadowTest, FollowsTheTerrainsHeightAndSlope) {
    // A 100 m square terrain at (-50, 2, -50) rising 20 m towards +x: a 1 in 5 slope.
    Host::Node* ground = scene->CreateNode("Terrain");
    ground->SetPosition({-50.0f, 2.0f, -50.0f});
    auto* terrain = ground->AddComponent<Host::Terrain>();
    terrain->terrainData = std::make_shared<Host::TerrainData>();
    terrain->terrainData->size = {100.0f, 20.0f, 100.0f};
    terrain->terrainData->SetHeights(2, {0.0f, 1.0f, 0.0f, 1.0f});

    origin->SetPositionAndRotation({10.0f, 30.0f, 4.0f}, Quaternion::identity());
    shadow->Place(*origin);
    const Vector3 normal = Vector3(-0.2f, 1.0f, 0.0f).normalized();
    const float height = 2.0f + 20.0f * 60.0f / 100.0f; // x = 10 is 60 m into the terrain
    ExpectNear(shadow->node().position(), Vector3(10.0f, height, 4.0f) + normal * CarShadow::kLift, 1e-3f,
               "on the slope");
    ExpectNear(shadow->node().up(), normal, 1e-3f, "tilted with the slope");
    ExpectNear(shadow->node().forward(), {0, 0, 1}, 1e-3f, "heading");
    EXPECT_EQ(shadow->opacity(), 0.0f) << "the car is far above the ground here";
}

} // namespace
} // namespace NorvikEngine::Visuals
