// Render meshes of the cars: the body shell (a loft of cross-sections along the car with wheel
// arches, bonnet, windscreen, roof, rear window, bumpers, lights, plates and per-car extras), the
// tyre with its rim, and the soft shadow disc. Meshes are written in the asset form the host loads
// ("vertices", "normals", "colors", "uv", "submeshes") in the skeleton frame: +z the nose, +y up,
// y = 0 the ground under the tyres.
//
// Vertices are shared inside a smoothing group and split at creases (belt line, shoulder, the
// windscreen's edges), because the game recalculates normals from shared vertices only.
#pragma once

#include "CarGenerator.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace NorvikContent {

/// Sub-mesh slots of the body mesh; the car prefab lists one material per slot in this order.
enum BodySlot : int { kPaint, kGlass, kTrim, kHeadlight, kTaillight, kAccent, kPlate, kBodySlots };

/// The per-car shape of the body, m in the skeleton frame (the "looks" section of the car
/// parameters, one entry per car id).
struct CarLook {
    float noseZ = 2.05f, tailZ = -2.0f;               ///< ends of the body
    float halfWidth = 0.86f;                          ///< body side, without the arch flares
    float sillY = 0.24f;                              ///< underside between the wheels
    float beltY = 0.9f;                               ///< top of the lower body along the cabin
    float noseTopY = 0.8f, tailTopY = 0.88f;          ///< top of the lower body at the two ends
    float windscreenBaseZ = 0.95f, roofFrontZ = 0.4f; ///< windscreen from its base to the roof
    float roofRearZ = -1.1f, rearWindowBaseZ = -1.8f; ///< rear window from the roof to its base
    float roofY = 1.42f, roofHalfWidth = 0.66f;
    float archRadius = 0.4f, archFlare = 0.04f;   ///< wheel arch radius; how far the arches stand out
    float spoiler = 0.0f;                         ///< rear wing height above the tail, 0 for none
    int spotLights = 0;                           ///< lamps on the nose (rally)
    bool stripes = false;                         ///< accent stripes over bonnet, roof and boot
    bool mudFlaps = false;                        ///< flaps behind every wheel
    int spokes = 5;                               ///< rim spokes
    std::vector<float> accent{1, 1, 1, 1};        ///< stripe colour, RGBA
    std::vector<float> rim{0.7f, 0.7f, 0.72f, 1}; ///< rim colour, RGBA
};

/// Reads one car's look; keys not given keep the defaults above.
CarLook ReadCarLook(const nlohmann::json& look);

/// The body shell of `look` around the skeleton's wheels (arches are cut where the tyres are).
nlohmann::json BodyMesh(const CarLook& look, const CarSkeleton& car);

/// A tyre around the x axis, centred on the origin: tread and side walls (sub-mesh 0), the rim and
/// its spokes (1) and the dark gaps between the spokes (2).
nlohmann::json TyreMesh(float radius, float width, int spokes);

/// A flat disc just above y = 0 whose vertex alpha falls from the centre to the edge; drawn with a
/// transparent black material it is the car's contact shadow.
nlohmann::json ShadowMesh(float halfWidth, float halfLength);

} // namespace NorvikContent
