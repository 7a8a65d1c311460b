#version 450
// Terrain: one vertex per height sample, in metres from the terrain corner; uv spans the whole terrain
// (0..1) and addresses the weight map; layers tile by their own size.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;

uniform mat4 uViewProjection;
uniform vec3 uOffset; // world position of the terrain corner, metres

out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;

void main() {
    vWorldPosition = inPosition + uOffset;
    vNormal = inNormal;
    vUv = inUv;
    gl_Position = uViewProjection * vec4(vWorldPosition, 1.0);
}
