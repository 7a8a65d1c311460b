#version 450
in vec4 vColor;
out vec4 outColor;
void main() {
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    float r2 = dot(d, d);
    if (r2 > 1.0) {
        discard;
    }
    outColor = vec4(vColor.rgb, vColor.a * (1.0 - r2));
}
