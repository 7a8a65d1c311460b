#version 450
in vec3 vWorldPosition;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;

uniform vec4 uColor;      // material colour
uniform sampler2D uTexture; // white when the material has none
uniform bool uUnlit;
uniform vec2 uUvScale; // material tiling

out vec4 outColor;

#include "lighting.glsl"

void main() {
    vec4 albedo = uColor * vColor * texture(uTexture, vUv * uUvScale);
    outColor = vec4(uUnlit ? albedo.rgb : Shade(albedo.rgb, vNormal, vWorldPosition), albedo.a);
}
