#version 450
// Lit meshes: the 48-byte vertex (position, normal, colour, uv) in the mesh's local frame.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 3) in vec2 inUv;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;

out vec3 vWorldPosition;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;

void main() {
    vec4 world = uModel * vec4(inPosition, 1.0);
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * inNormal;
    vColor = inColor;
    vUv = inUv;
    gl_Position = uViewProjection * world;
}
