#version 450
// Particles as round point sprites: world position, size in metres, colour.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in float inSize;
layout(location = 2) in vec4 inColor;
uniform mat4 uViewProjection;
uniform float uPixelsPerMetre; // viewport height / (2 tan(fov/2)): size of 1 m at 1 m distance
out vec4 vColor;
void main() {
    vec4 clip = uViewProjection * vec4(inPosition, 1.0);
    gl_Position = clip;
    gl_PointSize = clamp(inSize * uPixelsPerMetre / max(clip.w, 0.05), 1.0, 256.0);
    vColor = inColor;
}
