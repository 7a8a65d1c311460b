#version 450
// Up to four texture layers blended by the weight map (one layer per channel r, g, b, a).
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;

uniform sampler2D uWeights;
uniform sampler2D uLayers[4];
uniform vec4 uLayerTint[4];
uniform vec2 uLayerTiling[4]; // repeats of each layer across the terrain
uniform int uLayerCount;

out vec4 outColor;

#include "lighting.glsl"

void main() {
    vec4 w = texture(uWeights, vUv);
    vec3 albedo = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < uLayerCount; ++i) {
        float weight = w[i];
        albedo += weight * uLayerTint[i].rgb * texture(uLayers[i], vUv * uLayerTiling[i]).rgb;
        total += weight;
    }
    // An all-zero weight texel falls back to the first layer rather than black.
    if (total <= 0.0001) {
        albedo = uLayerTint[0].rgb * texture(uLayers[0], vUv * uLayerTiling[0]).rgb;
    } else {
        albedo /= total;
    }
    outColor = vec4(Shade(albedo, vNormal, vWorldPosition), 1.0);
}
