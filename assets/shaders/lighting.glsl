// Shared by the lit and terrain fragment shaders: one sun (Lambert with a soft wrap so faces
// turned away are not black), a hemispheric ambient term and exponential distance fog.
uniform vec3 uSunDirection; // unit vector towards the sun
uniform vec3 uSunColor;
uniform vec3 uAmbientColor;
uniform vec3 uFogColor;
uniform float uFogDensity; // 1/m; 0 turns fog off
uniform vec3 uCameraPosition;

vec3 Shade(vec3 albedo, vec3 normal, vec3 worldPosition) {
    vec3 n = normalize(normal);
    // Two-sided: a surface seen from behind is lit as its other side (flags, thin props). Decided
    // by the camera rather than gl_FrontFacing, whose sense depends on the winding convention.
    if (dot(n, uCameraPosition - worldPosition) < 0.0) {
        n = -n;
    }
    float diffuse = max(dot(n, uSunDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = albedo * (uSunColor * diffuse + uAmbientColor * mix(0.6, 1.0, sky));
    float distance = length(worldPosition - uCameraPosition);
    float fog = 1.0 - exp(-uFogDensity * distance);
    return mix(lit, uFogColor, clamp(fog, 0.0, 1.0));
}
