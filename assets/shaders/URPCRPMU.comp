#version 450
// Mesh deformation: rebuilds every render vertex from the three skeleton nodes it was bound to.
// A vertex is stored as its coordinates (x, y, z) in the frame spanned by e1 = Q[b] - Q[a],
// e2 = Q[c] - Q[a] and their unit normal, so the mesh stretches and shears with the nodes.
// Buffers are read as plain float/int arrays: std430 would pad a vec3 array to 16 bytes, but the
// host packs node positions and normals as 12-byte float3 and vertices as 48 bytes.
layout(local_size_x = 16, local_size_y = 1, local_size_z = 1) in;

// 48-byte vertices: position (0), normal (12), colour (24), uv (40), as floats.
layout(std430) buffer verticesBuffer { float vertices[]; };
// VertexBasis, 24 bytes: pos (float3) then posInt (three int32 node indices a, b, c).
struct VertexBasis {
    float x, y, z;
    int a, b, c;
};
layout(std430) readonly buffer basisBuffer { VertexBasis bases[]; };
layout(std430) readonly buffer nBuffer { float nodes[]; };   // float3 per node, world metres
layout(std430) readonly buffer snBuffer { float normals[]; }; // float3 per vertex, binding frame

uniform int vertexCount;
uniform float currentPos[3]; // world position of the mesh node, metres

vec3 Node(int k) { return vec3(nodes[3 * k], nodes[3 * k + 1], nodes[3 * k + 2]); }

// Zero for a degenerate frame rather than NaN, matching the CPU kernel.
vec3 SafeNormalize(vec3 v) {
    float len = length(v);
    return len > 0.0 ? v / len : vec3(0.0);
}

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i >= vertexCount) {
        return;
    }
    VertexBasis basis = bases[i];
    vec3 qa = Node(basis.a);
    vec3 e1 = Node(basis.b) - qa;
    vec3 e2 = Node(basis.c) - qa;
    vec3 n = SafeNormalize(cross(e1, e2));
    vec3 origin = vec3(currentPos[0], currentPos[1], currentPos[2]);
    vec3 p = qa + basis.x * e1 + basis.y * e2 + basis.z * n - origin;
    vec3 sn = vec3(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
    vec3 nn = SafeNormalize(sn.x * e1 + sn.y * e2 + sn.z * n);
    int v = 12 * i;
    vertices[v + 0] = p.x;
    vertices[v + 1] = p.y;
    vertices[v + 2] = p.z;
    vertices[v + 3] = nn.x;
    vertices[v + 4] = nn.y;
    vertices[v + 5] = nn.z;
    // Colour (24) and uv (40) are left as authored: the merged mesh relies on its uvs.
}
