#include "norvik_fixtures/ShellTestSupport.h"

#include "shell/CameraController.h"
#include "shell/CameraUIControl.h"

#include "host/components/UI.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace NorvikEngine::Shell;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::Quaternion;
using NorvikEngine::Host::Vector2;
using NorvikEngine::Host::Vector3;

namespace {

constexpr float kDt = 0.0165f;

void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

/// Signed angle difference in (-180, 180], degrees.
float AngleDiff(float a, float b) {
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return d;
}

class CameraTest : public Testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        camNode = scene->CreateNode("Camera");
        cam = camNode->AddComponent<CameraController>();
        cam->SetCameraMode(CameraMode::AutoTPS);
    }
    /// Runs `frames` camera updates with the body and inputs given.
    void Run(const CameraBodyFrame& body, int frames) { Run(body, frames, Inputs()); }
    void Run(const CameraBodyFrame& body, int frames, const CameraInputs& in) {
        for (int i = 0; i < frames; ++i)
            cam->UpdateCamera(body, in);
    }
    static CameraInputs Inputs(int gear = 1) {
        CameraInputs in;
        in.frameTime = kDt;
        in.worldFrameTime = kDt;
        in.gear = gear;
        return in;
    }
    Vector3 Euler() const { return camNode->eulerAngles(); }

    Node* camNode = nullptr;
    CameraController* cam = nullptr;
};

// Settled chase placement for bodies facing different ways: behind the body by TPSDistance,
// TPSHeight up, TPSOffset in the body's axes, looking along the body's yaw.
TEST_F(CameraTest, ChaseSettlesBehindAndAboveTheBody) {
    struct Case {
        float yaw;
        Vector3 expected;
    };
    const Vector3 p{10.0f, 1.0f, -4.0f};
    // dist 6, height 2, offset 0.2 forward
    const Case cases[] = {
        {0.0f, p + Vector3{0.0f, 2.0f, -6.0f + 0.2f}},
        {90.0f, p + Vector3{-6.0f + 0.2f, 2.0f, 0.0f}},
        {180.0f, p + Vector3{0.0f, 2.0f, 6.0f - 0.2f}},
        {-135.0f, p + Vector3{(6.0f - 0.2f) * std::sqrt(0.5f), 2.0f, (6.0f - 0.2f) * std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        CameraBodyFrame body{p, Quaternion::Euler(0.0f, c.yaw, 0.0f), {}};
        Run(body, 600);
        ExpectNear(camNode->position(), c.expected, 0.01f, "position");
        EXPECT_NEAR(AngleDiff(Euler().y, c.yaw), 0.0f, 0.05f) << "yaw " << c.yaw;
        EXPECT_NEAR(AngleDiff(Euler().x, 0.0f), 0.0f, 0.05f);
    }
}

TEST_F(CameraTest, ChaseFollowsPitchWithDampingAndKeepsTheHorizonLevel) {
    CameraBodyFrame body{{}, Quaternion::Euler(8.0f, 30.0f, -5.0f), {}};
    Run(body, 1);
    // One frame of a 0.3 s smoothing moves only part of the way.
    EXPECT_GT(Euler().y, 0.05f);
    EXPECT_LT(Euler().y, 15.0f);
    Run(body, 600);
    EXPECT_NEAR(AngleDiff(Euler().x, 8.0f), 0.0f, 0.05f);
    EXPECT_NEAR(AngleDiff(Euler().y, 30.0f), 0.0f, 0.05f);
    EXPECT_NEAR(AngleDiff(Euler().z, 0.0f), 0.0f, 0.05f) << "the body's roll leaves the horizon level";
    cam->TPSLockZ = true; // authored roll following still works
    Run(body, 600);
    EXPECT_NEAR(AngleDiff(Euler().z, -5.0f), 0.0f, 0.05f);

    cam->TPSLockX = cam->TPSLockZ = false;
    Run(body, 1);
    EXPECT_NEAR(AngleDiff(Euler().x, 0.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(AngleDiff(Euler().z, 0.0f), 0.0f, 1e-3f);
}

// Reverse gear swings the camera round to look along the direction of travel, with the pitch
// mirrored; back in a forward gear it returns behind the car.
TEST_F(CameraTest, AutoReverseSwingsRoundAndMirrorsPitch) {
    CameraBodyFrame body{{}, Quaternion::Euler(6.0f, 20.0f, 0.0f), {}};
    Run(body, 600);
    Run(body, 600, Inputs(-1));
    EXPECT_EQ(cam->direction, -1);
    EXPECT_NEAR(AngleDiff(Euler().y, 200.0f), 0.0f, 0.05f);
    EXPECT_NEAR(AngleDiff(Euler().x, -6.0f), 0.0f, 0.05f);
    Vector3 toCamera = camNode->position() - (body.rotation * Vector3::up()) * 2.0f;
    EXPECT_GT(Vector3::Dot(toCamera, body.rotation * Vector3::forward()), 5.0f)
        << "camera in front of the car";

    Run(body, 600, Inputs(0)); // neutral counts as forward
    EXPECT_EQ(cam->direction, 1);
    EXPECT_NEAR(AngleDiff(Euler().y, 20.0f), 0.0f, 0.05f);

    cam->TPSAutoReverse = false;
    Run(body, 600, Inputs(-1));
    EXPECT_NEAR(AngleDiff(Euler().y, 20.0f), 0.0f, 0.05f);
}

TEST_F(CameraTest, LookBackTurnsInstantly) {
    CameraBodyFrame body{{}, Quaternion::Euler(0.0f, 45.0f, 0.0f), {}};
    Run(body, 600);
    cam->lookBackNow = true;
    Run(body, 1);
    EXPECT_NEAR(AngleDiff(Euler().y, 225.0f), 0.0f, 0.05f);
}

TEST_F(CameraTest, DistanceIsHeldAtTheMinimumAndZoomIsClamped) {
    CameraBodyFrame body{{}, Quaternion::identity(), {}};
    cam->TPSDistance = 3.0f; // 3 + zoom 0 < TPSMinDistance 5
    Run(body, 10);
    EXPECT_NEAR(camNode->position().z, -5.0f + 0.2f, 1e-4f);

    cam->timeSinceSpawn = 2.0f;
    CameraInputs in = Inputs();
    in.scroll = 0.3f; // 1.5 m per frame
    Run(body, 1, in);
    EXPECT_FLOAT_EQ(cam->zoomScroll, 1.5f);
    Run(body, 10, in);
    EXPECT_FLOAT_EQ(cam->zoomScroll, cam->maximumScroll);
    Run(body, 1);
    EXPECT_NEAR(camNode->position().z, -(3.0f + 5.0f) + 0.2f, 1e-4f);
    in.scroll = -10.0f;
    Run(body, 1, in);
    EXPECT_FLOAT_EQ(cam->zoomScroll, cam->minimumScroll);
}

// Drag and zoom during the first second after spawn are ignored, then accumulate.
TEST_F(CameraTest, OrbitInputWaitsOneSecondThenAccumulates) {
    cam->SetCameraMode(CameraMode::OrbitTPS);
    CameraBodyFrame body{{}, Quaternion::identity(), {}};
    CameraInputs in = Inputs();
    in.drag = {2.0f, -1.0f};
    in.scroll = 0.1f;
    int frames = static_cast<int>(std::floor(1.0f / kDt)) - 1; // still under one second
    Run(body, frames, in);
    EXPECT_LT(cam->timeSinceSpawn, 1.0f);
    EXPECT_EQ(cam->orbitX, 0.0f);
    EXPECT_EQ(cam->orbitY, 0.0f);
    EXPECT_EQ(cam->zoomScroll, 0.0f);
    ExpectNear(camNode->position(), {0.0f, 2.0f, -5.8f}, 1e-4f, "chase while orbit is held off");

    Run(body, 3, in);
    EXPECT_GT(cam->orbitX, 0.0f);
    Run(body, 200, in);
    EXPECT_FLOAT_EQ(cam->orbitY, cam->maxOrbitY); // orbitY −= drag.y, clamped
    in.drag = {};
    Run(body, 100, in);
    EXPECT_NEAR(cam->orbitX_Smoothed, cam->orbitX, 1e-3f);
    EXPECT_NEAR(AngleDiff(Euler().y, cam->orbitX), 0.0f, 0.05f);
    EXPECT_NEAR(AngleDiff(Euler().x, cam->maxOrbitY), 0.0f, 0.05f);
}

// In orbit mode with orbitX still 0 the camera follows the car's yaw as in chase mode.
TEST_F(CameraTest, OrbitModeWithoutOrbitFollowsTheCar) {
    cam->SetCameraMode(CameraMode::OrbitTPS);
    CameraBodyFrame body{{}, Quaternion::Euler(0.0f, -60.0f, 0.0f), {}};
    Run(body, 600);
    EXPECT_NEAR(AngleDiff(Euler().y, -60.0f), 0.0f, 0.05f);
    cam->TPSLockY = false;
    Run(body, 1);
    EXPECT_NEAR(AngleDiff(Euler().y, 0.0f), 0.0f, 1e-3f);
}

// With TPSDynamic the camera drops back as the car speeds up. The first world update of the
// process has a frame time of 0; it must not poison the lean.
TEST_F(CameraTest, DynamicLeanDropsBackUnderAcceleration) {
    cam->TPSDynamic = true;
    CameraBodyFrame body{{}, Quaternion::identity(), {}};
    CameraInputs first = Inputs();
    first.worldFrameTime = 0.0f;
    body.velocity = {0.0f, 0.0f, 3.0f};
    Run(body, 1, first);
    EXPECT_TRUE(std::isfinite(cam->acceleration_Smoothed.z));
    Run(body, 100); // constant speed: the lean settles back to zero
    const float restZ = camNode->position().z;
    EXPECT_NEAR(restZ, -5.8f, 1e-3f);
    for (int i = 0; i < 60; ++i) { // 50 m/s² asked, 10 kept
        body.velocity.z += 50.0f * kDt;
        Run(body, 1);
    }
    EXPECT_FLOAT_EQ(cam->acceleration.z, CameraController::kAccelerationLimit);
    EXPECT_LT(camNode->position().z, restZ - 0.3f);
    EXPECT_GT(camNode->position().z, restZ - 0.5f - 1e-3f); // at most 10 / 20 m
}

TEST_F(CameraTest, NaNBodyKeepsTheLastPlacement) {
    CameraBodyFrame body{{1.0f, 0.0f, 1.0f}, Quaternion::identity(), {}};
    Run(body, 10);
    const Vector3 pos = camNode->position();
    const Quaternion rot = camNode->rotation();
    const float nan = std::nanf("");
    body.rotation = Quaternion{nan, nan, nan, nan};
    Run(body, 1);
    EXPECT_EQ(camNode->position(), pos);
    EXPECT_EQ(camNode->rotation(), rot);
}

// Whatever way up the car lies, the camera looks along its heading from behind and above, with a
// level horizon: on its side, on its roof, nose down in a ditch.
TEST_F(CameraTest, CarOnItsSideOrRoofKeepsTheCameraBehindAboveAndLevel) {
    const Vector3 p{0.0f, 0.5f, 0.0f};
    const struct {
        const char* what;
        Quaternion rotation;
    } cases[] = {
        {"on its side", Quaternion::Euler(0.0f, 40.0f, 90.0f)},
        {"on its roof", Quaternion::Euler(0.0f, 40.0f, 180.0f)},
        {"roof, nose down", Quaternion::Euler(30.0f, 40.0f, 180.0f)},
        {"nose straight down", Quaternion::Euler(90.0f, 40.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run({p, Quaternion::Euler(0.0f, 40.0f, 0.0f), {}}, 600); // driving along first
        Run({p, c.rotation, {}}, 600);
        EXPECT_GT(camNode->position().y, p.y + 1.0f);
        EXPECT_NEAR(Vector3::Dot(camNode->rotation() * Vector3::right(), Vector3::up()), 0.0f, 1e-3f)
            << "horizon tilted";
        const Vector3 back = Quaternion::Euler(0.0f, 40.0f, 0.0f) * -Vector3::forward();
        EXPECT_GT(Vector3::Dot(camNode->position() - p, back), 4.0f) << "not behind the car";
    }
}

// Scenery between the car and the camera pulls the camera in front of it; the ground lifts it.
TEST_F(CameraTest, ScenerySegmentAndGroundKeepTheCameraOutside) {
    const Vector3 p{0.0f, 0.0f, 0.0f};
    CameraBodyFrame body{p, Quaternion::identity(), {}}; // camera wants to sit at z ≈ -5.8
    CameraInputs in = Inputs();
    in.sceneryClearance = [](Vector3 from, Vector3 to) {
        // A wall across z = -3: free up to where the segment meets it.
        const float length = (to - from).magnitude();
        if (to.z >= -3.0f)
            return length;
        return length * (from.z + 3.0f) / (from.z - to.z);
    };
    Run(body, 600, in);
    EXPECT_GT(camNode->position().z, -3.0f) << "inside the wall";
    EXPECT_LT(camNode->position().z, -1.5f) << "pulled in further than the wall asks";

    // A hill rising behind the car: the camera stays above it and in front of where it rises.
    CameraInputs hill = Inputs();
    hill.groundHeight = [](float, float z) { return z < -2.0f ? (-2.0f - z) * 2.0f : 0.0f; };
    Run(body, 600, hill);
    const Vector3 at = camNode->position();
    EXPECT_GT(at.y, hill.groundHeight(at.x, at.z) + cam->clearance - 1e-3f);
    // The orbit, dragged low and round, stays above flat ground too.
    CameraInputs ground = Inputs();
    ground.groundHeight = [](float, float) { return 0.5f; };
    cam->SetCameraMode(CameraMode::OrbitTPS);
    cam->timeSinceSpawn = 2.0f;
    ground.drag = {3.0f, 3.0f}; // degrees per frame: round and down to the lowest orbit
    Run(body, 300, ground);
    EXPECT_GE(camNode->position().y, 0.5f + cam->clearance - 1e-3f);
}

// The damage view turns the camera to the dented side and looks down on it.
TEST_F(CameraTest, DamageViewLooksAtTheDentedSide) {
    const struct {
        Vector3 dent;     ///< body axes
        Vector3 expected; ///< side of the car the camera ends on, world
        float yaw;        ///< body heading
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, 0.0f},   // front crash: in front
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, 90.0f}, // right side of a car heading +x
        {{}, {0.0f, 0.0f, 1.0f}, 0.0f},                   // whole: the front
    };
    for (const auto& c : cases) {
        CameraBodyFrame body{{}, Quaternion::Euler(0.0f, c.yaw, 0.0f), {}};
        CameraInputs in = Inputs();
        in.dentDirection = c.dent;
        cam->damageView = true;
        Run(body, 600, in);
        const Vector3 side = camNode->position();
        EXPECT_GT(Vector3::Dot(Vector3(side.x, 0.0f, side.z).normalized(), c.expected), 0.95f);
        EXPECT_NEAR(AngleDiff(Euler().x, cam->damageViewPitch), 0.0f, 0.1f) << "looking down on it";
        cam->damageView = false;
        Run(body, 600);
        EXPECT_LT(Vector3::Dot(camNode->position(), body.rotation * Vector3::forward()), -4.0f)
            << "back behind the car";
    }
}

TEST_F(CameraTest, SmoothAngleTakesTheShortWayRound) {
    struct Case {
        float current, target, expectedTarget;
    };
    const Case cases[] = {
        {350.0f, 10.0f, 370.0f}, {10.0f, 350.0f, -10.0f}, {0.0f, 540.0f, 180.0f}, {90.0f, -90.0f, 270.0f}};
    for (const Case& c : cases) {
        float v = 0.0f;
        // A smooth time of 0 lands (within 0.01°) on the target in one step.
        EXPECT_NEAR(CameraController::SmoothAngle(c.current, c.target, v, 0.0f, kDt), c.expectedTarget, 0.01f)
            << c.current << " -> " << c.target;
    }
}

// --- on-screen camera controls ---

class CameraUITest : public Testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CameraUIControl::CameraDrag = {};
        cam = scene->CreateNode("Camera")->AddComponent<CameraController>();
        Node* canvas = scene->CreateNode("Canvas");
        canvas->AddComponent<NorvikEngine::Host::Canvas>();
        for (int i = 0; i < 2; ++i) {
            Node* b = canvas->CreateChild("Mode" + std::to_string(i));
            buttons[i] = b->AddComponent<CameraUIButton>();
            buttons[i]->background = b->AddComponent<NorvikEngine::Host::Image>();
        }
        area = canvas->CreateChild("DragArea")->AddComponent<CameraAreaUIControl>();
    }
    CameraUIControl* MakeControl() {
        Node* n = scene->CreateNode("CameraUI");
        n->SetActive(false); // set the references before it wakes, as a scene file does
        auto* ui = n->AddComponent<CameraUIControl>();
        ui->buttons = {buttons[0], buttons[1]};
        ui->dragArea = area;
        n->SetActive(true);
        return ui;
    }
    static NorvikEngine::Host::PointerEventData At(float x, float y) {
        NorvikEngine::Host::PointerEventData e;
        e.position = {x, y};
        return e;
    }

    CameraController* cam = nullptr;
    CameraUIButton* buttons[2] = {};
    CameraAreaUIControl* area = nullptr;
};

TEST_F(CameraUITest, StartsInChaseModeAndButtonsSwitchModes) {
    EXPECT_TRUE(cam->useOrbitInTPSCameraMode); // the controller's own default
    MakeControl();
    EXPECT_FALSE(cam->useOrbitInTPSCameraMode);
    EXPECT_TRUE(buttons[0]->isSelected);
    EXPECT_FALSE(buttons[1]->isSelected);
    EXPECT_FALSE(area->node().activeSelf());
    EXPECT_EQ(buttons[0]->background->color, buttons[0]->activeBackgroundColor);
    EXPECT_EQ(buttons[1]->background->color, buttons[1]->normalBackgroundColor);

    buttons[1]->OnPointerClick(At(0, 0));
    EXPECT_TRUE(cam->useOrbitInTPSCameraMode);
    EXPECT_TRUE(buttons[1]->isSelected);
    EXPECT_FALSE(buttons[0]->isSelected);
    EXPECT_TRUE(area->node().activeSelf());
    EXPECT_EQ(buttons[1]->background->color, buttons[1]->activeBackgroundColor);

    buttons[0]->OnPointerClick(At(0, 0));
    EXPECT_FALSE(cam->useOrbitInTPSCameraMode);
    EXPECT_FALSE(area->node().activeSelf());
}

TEST_F(CameraUITest, ModeChangesAreReportedOnlyOnceServicesAreUp) {
    CameraUIControl* ui = MakeControl();
    EnableAnalytics(); // after the start-up SetActiveMode(0), which was not reported
    ui->SetActiveMode(1);
    auto host = HostEvents();
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]["event"], "CameraControl");
    EXPECT_EQ(host[0]["params"]["CameraMode"], 1);
    auto client = ClientEvents();
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client[0]["event"], "custom_change_camera");
    EXPECT_EQ(client[0]["params"]["mode"], 1);
}

// Drag deltas become CameraDrag scaled by the sensitivity; steps under √2 px count as none; the
// last value holds between events and the end of the drag clears it.
TEST_F(CameraUITest, DragAreaScalesDeltasAndDropsJitter) {
    area->OnBeginDrag(At(100, 100));
    area->OnDrag(At(120, 90));
    EXPECT_FLOAT_EQ(CameraUIControl::CameraDrag.x, 2.0f);
    EXPECT_FLOAT_EQ(CameraUIControl::CameraDrag.y, -1.0f);
    Frame(); // no event: the value stays
    EXPECT_FLOAT_EQ(CameraUIControl::CameraDrag.x, 2.0f);
    area->OnDrag(At(121, 91)); // exactly 1² + 1²: a drag
    EXPECT_NEAR(CameraUIControl::CameraDrag.x, 0.1f, 1e-6f);
    area->OnDrag(At(122, 91.5f)); // 1² + 0.5² < 2: jitter
    EXPECT_EQ(CameraUIControl::CameraDrag, Vector2{});
    area->OnEndDrag(At(122, 92));
    EXPECT_EQ(CameraUIControl::CameraDrag, Vector2{});
}

} // namespace
