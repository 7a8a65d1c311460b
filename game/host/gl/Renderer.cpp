/*
 * Draws meshes, terrain, lines and particles through OpenGL's direct state access calls.
 * BeginFrame must come first in a frame: it clears the target, sets the default depth and blend
 * state, and stores the camera, lighting, view-projection and frustum that the later calls read.
 * GpuMesh and GpuTerrain hold their own vertex arrays and index buffers, while lines and particles
 * share one stream buffer and one vertex array whose layout is set again on each draw. Draw calls
 * that alter depth or blend state put it back before returning, so the next one can rely on
 * BeginFrame's defaults.
 */
#include "host/gl/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host::Gl {

namespace {

// Describes the 48-byte vertex: position at byte 0, normal at 12, colour at 24 and uv at 40, or 3
// + 3 + 4 + 2 floats. All four attributes read from binding 0, so the buffer is attached just
// once.
void SetVertexLayout48(GLuint vao, GLuint buffer) {
    glVertexArrayVertexBuffer(vao, 0, buffer, 0, static_cast<GLsizei>(kVertexStride));
    const GLint sizes[] = {3, 3, 4, 2};
    const GLuint offsets[] = {0, 12, 24, 40};
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexArrayAttrib(vao, a);
        glVertexArrayAttribFormat(vao, a, sizes[a], GL_FLOAT, GL_FALSE, offsets[a]);
        glVertexArrayAttribBinding(vao, a, 0);
    }
}

// One name gives both source files and the label for errors: "lit" loads lit.vert and lit.frag.
Program LoadProgram(const char* name) {
    return CompileProgram(name, LoadShaderSource(std::string(name) + ".vert"),
                          LoadShaderSource(std::string(name) + ".frag"));
}

// Gives -1 for a uniform the linked program does not use, and GL silently ignores writes to
// location -1.
GLint Loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

// Grows `buffer` to hold at least `bytes` (doubling), keeping its name stable otherwise.
void EnsureCapacity(Buffer& buffer, std::size_t& capacity, std::size_t bytes) {
    // Testing the buffer as well means a request for zero bytes still creates one the first time,
    // so callers end up with a real name.
    if (bytes <= capacity && buffer) {
        return;
    }
    // Growth starts at 256 bytes: from 0, a need of 100 gives 256; from 256, a need of 300 gives
    // 512 and a need of 2000 gives 2000.
    capacity = std::max<std::size_t>(bytes, std::max<std::size_t>(capacity * 2, 256));
    // The old contents are not copied, so callers must upload everything again. The new buffer is
    // created while the old one still exists, so the two names differ and callers can detect the
    // change by comparing them. The storage flag is what permits glNamedBufferSubData later.
    buffer = CreateBuffer(capacity, nullptr, GL_DYNAMIC_STORAGE_BIT);
}

} // namespace

GpuMesh::GpuMesh() : vao_(CreateVertexArray()) {}

// Replaces all vertices and packs the index lists of the sub-meshes end to end in one buffer,
// recording where each begins. Indices are uploaded as given, so they must stay below vertexCount.
void GpuMesh::Upload(const void* vertices, std::size_t vertexCount,
                     std::span<const std::vector<std::uint32_t>> subMeshes) {
    UploadVertices(vertices, vertexCount);
    std::size_t total = 0;
    for (const auto& s : subMeshes) {
        total += s.size();
    }
    const std::size_t bytes = total * sizeof(std::uint32_t);
    GLuint old = indices_.Get();
    EnsureCapacity(indices_, indexCapacity_, bytes);
    // The vertex array refers to its index buffer by name, so a reallocated buffer has to be
    // attached again or draws would not see the new indices.
    if (indices_.Get() != old) {
        glVertexArrayElementBuffer(vao_.Get(), indices_.Get());
    }
    ranges_.clear();
    std::size_t first = 0;
    for (const auto& s : subMeshes) {
        if (!s.empty()) {
            glNamedBufferSubData(indices_.Get(), static_cast<GLintptr>(first * sizeof(std::uint32_t)),
                                 static_cast<GLsizeiptr>(s.size() * sizeof(std::uint32_t)), s.data());
        }
        // Empty sub-meshes keep an entry, so positions still match the material list. Lists of 6,
        // 0 and 3 indices give the ranges {0, 6}, {6, 0} and {6, 3}.
        ranges_.push_back({first, s.size()});
        first += s.size();
    }
}

// Refreshes the vertices and leaves indices and ranges alone, so a mesh that deforms can call it
// on its own as long as the old indices still fit the new count.
void GpuMesh::UploadVertices(const void* vertices, std::size_t vertexCount) {
    const std::size_t bytes = vertexCount * kVertexStride;
    EnsureCapacity(vertices_, vertexCapacity_, bytes);
    // True after a reallocation and also after UseExternalVertices, so uploading here switches the
    // mesh back to its own buffer.
    if (boundVertices_ != vertices_.Get()) {
        SetVertexLayout48(vao_.Get(), vertices_.Get());
        boundVertices_ = vertices_.Get();
    }
    if (bytes > 0) {
        glNamedBufferSubData(vertices_.Get(), 0, static_cast<GLsizeiptr>(bytes), vertices);
    }
    vertexCount_ = vertexCount;
}

// Points the mesh at a buffer owned by the caller, who must keep it alive while the mesh draws
// from it. The buffer must use the same 48-byte layout; nothing is copied, and the index ranges
// from Upload still apply.
void GpuMesh::UseExternalVertices(GLuint buffer, std::size_t vertexCount) {
    if (boundVertices_ != buffer) {
        SetVertexLayout48(vao_.Get(), buffer);
        boundVertices_ = buffer;
    }
    vertexCount_ = vertexCount;
}

void GpuMesh::DrawSubMesh(std::size_t index) const {
    // An index out of range, an empty sub-mesh or a mesh without vertices draws nothing, so
    // callers need no checks of their own.
    if (index >= ranges_.size() || ranges_[index].count == 0 || vertexCount_ == 0) {
        return;
    }
    glBindVertexArray(vao_.Get());
    // GL takes the byte offset into the bound index buffer as a pointer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges_[index].count), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(ranges_[index].first * sizeof(std::uint32_t))); // NOLINT
}

GpuTerrain::GpuTerrain(const TerrainGrid& grid, std::span<const std::uint8_t> weights, int weightWidth,
                       int weightHeight)
    : vao_(CreateVertexArray()) {
    // Heights are stored row by row along x, one row per z step, so the sample at (x, z) sits at z
    // * n + x. At least two samples per side are needed, as the spacing below divides by n - 1.
    const int n = grid.resolution;
    if (n < 2 || grid.heights.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
        throw std::runtime_error("terrain grid needs resolution >= 2 and resolution^2 heights");
    }
    // n samples span n - 1 cells: 5 samples over 100 units are 25 apart.
    const float dx = grid.size.x / static_cast<float>(n - 1);
    const float dz = grid.size.z / static_cast<float>(n - 1);
    // Clamping lets border vertices ask for neighbours outside the grid; they get the nearest
    // border height instead of reading past the array.
    auto h = [&](int x, int z) {
        x = std::clamp(x, 0, n - 1);
        z = std::clamp(z, 0, n - 1);
        return grid
            .heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)];
    };
    // position (3), normal (3), uv (2)
    std::vector<float> data;
    data.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 8);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Central differences: smooth shading without a second pass over the triangles.
            Vector3 normal = Vector3((h(x - 1, z) - h(x + 1, z)) / (2.0f * dx), 1.0f,
                                     (h(x, z - 1) - h(x, z + 1)) / (2.0f * dz))
                                 .normalized();
            float u = static_cast<float>(x) / static_cast<float>(n - 1);
            float v = static_cast<float>(z) / static_cast<float>(n - 1);
            data.insert(data.end(),
                        {grid.origin.x + static_cast<float>(x) * dx, grid.origin.y + h(x, z),
                         grid.origin.z + static_cast<float>(z) * dz, normal.x, normal.y, normal.z, u, v});
        }
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(n - 1) * 6);
    for (int z = 0; z + 1 < n; ++z) {
        for (int x = 0; x + 1 < n; ++x) {
            // For n = 3 the first cell has i = 0 and row = 3, giving the triangles (0, 3, 1) and
            // (1, 3, 4). The whole grid has 4 cells and 24 indices.
            auto i = static_cast<std::uint32_t>(z * n + x);
            auto row = static_cast<std::uint32_t>(n);
            // Counter-clockwise seen from above (+Y).
            indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    }
    // With no storage flags the buffers cannot be updated from the CPU afterwards; a changed
    // terrain needs a new GpuTerrain.
    vertices_ = CreateBuffer(data.size() * sizeof(float), data.data(), 0);
    indices_ = CreateBuffer(indices.size() * sizeof(std::uint32_t), indices.data(), 0);
    indexCount_ = static_cast<GLsizei>(indices.size());
    // The stride is 32 bytes: position at 0, normal at 12 and uv at 24.
    glVertexArrayVertexBuffer(vao_.Get(), 0, vertices_.Get(), 0, 8 * sizeof(float));
    glVertexArrayElementBuffer(vao_.Get(), indices_.Get());
    const GLint sizes[] = {3, 3, 2};
    const GLuint offsets[] = {0, 12, 24};
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexArrayAttrib(vao_.Get(), a);
        glVertexArrayAttribFormat(vao_.Get(), a, sizes[a], GL_FLOAT, GL_FALSE, offsets[a]);
        glVertexArrayAttribBinding(vao_.Get(), a, 0);
    }
    if (weights.empty() || weightWidth <= 0 || weightHeight <= 0) {
        // Without a weight map, the first channel has full weight everywhere and the other three
        // have none.
        weights_ = CreateSolidTexture(255, 0, 0, 0);
    } else {
        // Four bytes per texel are needed, so a 256 by 256 map takes 262144 bytes. A shorter span
        // would be read past its end during the upload.
        if (weights.size() <
            static_cast<std::size_t>(weightWidth) * static_cast<std::size_t>(weightHeight) * 4) {
            throw std::runtime_error("terrain weight map is smaller than its stated size");
        }
        weights_ = CreateTextureRgba(weightWidth, weightHeight, weights.data());
        // Replaces the repeat wrapping that CreateTextureRgba sets, which would let filtering at
        // one edge of the terrain mix in weights from the opposite edge.
        glTextureParameteri(weights_.Get(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(weights_.Get(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void GpuTerrain::Draw() const {
    glBindVertexArray(vao_.Get());
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

// Needs a current GL context. A shader that fails to load or link throws out of the constructor,
// and the members already built release their GL objects.
Renderer::Renderer()
    : lit_(LoadProgram("lit")), terrain_(LoadProgram("terrain")), lines_(LoadProgram("lines")),
      particles_(LoadProgram("particles")), white_(CreateSolidTexture(255, 255, 255, 255)),
      streamVao_(CreateVertexArray()) {
    CheckGlError("renderer set-up");
}

void Renderer::BeginFrame(int width, int height, const CameraView& camera, const Lighting& lighting) {
    camera_ = camera;
    lighting_ = lighting;
    // Kept at 1 or more because the aspect ratio below divides by it, as when a window is
    // minimised to zero height. DrawParticles also scales its points by this value.
    height_ = std::max(height, 1);
    glViewport(0, 0, width, height);
    glClearColor(lighting.sky.r, lighting.sky.g, lighting.sky.b, 1.0f);
    glClearDepth(1.0);
    // glClear obeys the depth mask, so with writes left off the old depth values would survive
    // into this frame.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Lets a fragment at exactly the stored depth pass, so geometry drawn again at the same depth
    // still shows.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE); // authored meshes are not guaranteed closed or consistently wound
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    const float aspect = static_cast<float>(std::max(width, 1)) / static_cast<float>(height_);
    // The view transform is applied first and the projection second, so the order of the product
    // matters. The frustum is taken from the same matrix, which keeps culling in step with what is
    // drawn.
    viewProjection_ = Perspective(camera.fieldOfView, aspect, camera.nearClip, camera.farClip) *
                      ViewFromPose(camera.position, camera.rotation);
    frustum_ = Frustum::FromViewProjection(viewProjection_);
}

// Tests against the camera of the latest BeginFrame, so a box checked earlier in the frame is
// judged by the previous camera.
bool Renderer::IsVisible(Vector3 boundsMin, Vector3 boundsMax) const {
    return frustum_.IntersectsBox(boundsMin, boundsMax);
}

// Writes the frame's sun, ambient, fog and camera values into the given program. The
// glProgramUniform calls address the program by name, so it need not be the one in use.
void Renderer::SetLighting(GLuint program) const {
    Vector3 sun = lighting_.sunDirection.normalized();
    glProgramUniform3f(program, Loc(program, "uSunDirection"), sun.x, sun.y, sun.z);
    glProgramUniform3f(program, Loc(program, "uSunColor"), lighting_.sunColor.r, lighting_.sunColor.g,
                       lighting_.sunColor.b);
    glProgramUniform3f(program, Loc(program, "uAmbientColor"), lighting_.ambient.r, lighting_.ambient.g,
                       lighting_.ambient.b);
    glProgramUniform3f(program, Loc(program, "uFogColor"), lighting_.fog.r, lighting_.fog.g, lighting_.fog.b);
    glProgramUniform1f(program, Loc(program, "uFogDensity"), lighting_.fogDensity);
    glProgramUniform3f(program, Loc(program, "uCameraPosition"), camera_.position.x, camera_.position.y,
                       camera_.position.z);
    // GL_FALSE asks for no transposition, so the matrix data has to be in column-major order.
    glProgramUniformMatrix4fv(program, Loc(program, "uViewProjection"), 1, GL_FALSE, viewProjection_.Data());
}

void Renderer::DrawMesh(const GpuMesh& mesh, const Mat4& model, std::span<const MaterialParams> materials) {
    const GLuint p = lit_.Get();
    glUseProgram(p);
    SetLighting(p);
    glProgramUniformMatrix4fv(p, Loc(p, "uModel"), 1, GL_FALSE, model.Data());
    const auto normal = NormalMatrix(model);
    glProgramUniformMatrix3fv(p, Loc(p, "uNormalMatrix"), 1, GL_FALSE, normal.data());
    glProgramUniform1i(p, Loc(p, "uTexture"), 0);
    // Used for each sub-mesh when the material list is empty; it also avoids indexing with size()
    // - 1 on an empty span.
    static const MaterialParams fallback{};
    for (std::size_t s = 0; s < mesh.SubMeshCount(); ++s) {
        // Sub-meshes beyond the material list reuse the last material, as hosts usually do.
        const MaterialParams& m = materials.empty() ? fallback : materials[std::min(s, materials.size() - 1)];
        glProgramUniform4f(p, Loc(p, "uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
        glProgramUniform2f(p, Loc(p, "uUvScale"), m.uvScale.x, m.uvScale.y);
        glProgramUniform1i(p, Loc(p, "uUnlit"), m.unlit ? 1 : 0);
        glBindTextureUnit(0, m.texture != nullptr ? m.texture->Get() : white_.Get());
        // Blended surfaces are tested against depth but do not write it, so they cannot hide what
        // is drawn behind them later. Sub-meshes are drawn in list order without sorting, so
        // opaque ones should come first, and opaque meshes before transparent ones.
        if (m.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        mesh.DrawSubMesh(s);
        if (m.transparent) {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
    }
}

void Renderer::DrawTerrain(const GpuTerrain& terrain, std::span<const TerrainLayer> layers, Vector3 offset) {
    const GLuint p = terrain_.Get();
    glUseProgram(p);
    SetLighting(p);
    glProgramUniform3f(p, Loc(p, "uOffset"), offset.x, offset.y, offset.z);
    // Unit 0 holds the weight map and units 1 to 4 hold the layer textures, which is why layer i
    // uses unit i + 1.
    glProgramUniform1i(p, Loc(p, "uWeights"), 0);
    glBindTextureUnit(0, terrain.WeightTexture());
    // Without any layers the count is still 1, and the first slot is a default layer. Layers past
    // the fourth are ignored.
    const int count = static_cast<int>(std::clamp<std::size_t>(layers.size(), 1, 4));
    glProgramUniform1i(p, Loc(p, "uLayerCount"), count);
    // Fills all four slots even when fewer are in use, so no sampler is left pointing at a texture
    // from an earlier draw.
    for (int i = 0; i < 4; ++i) {
        TerrainLayer layer =
            i < static_cast<int>(layers.size()) ? layers[static_cast<std::size_t>(i)] : TerrainLayer{};
        char name[32];
        std::snprintf(name, sizeof name, "uLayers[%d]", i);
        glProgramUniform1i(p, Loc(p, name), i + 1);
        std::snprintf(name, sizeof name, "uLayerTint[%d]", i);
        glProgramUniform4f(p, Loc(p, name), layer.tint.r, layer.tint.g, layer.tint.b, layer.tint.a);
        std::snprintf(name, sizeof name, "uLayerTiling[%d]", i);
        glProgramUniform2f(p, Loc(p, name), layer.tiling.x, layer.tiling.y);
        glBindTextureUnit(static_cast<GLuint>(i + 1),
                          layer.texture != nullptr ? layer.texture->Get() : white_.Get());
    }
    terrain.Draw();
}

void Renderer::DrawLines(std::span<const LineVertex> vertices, bool onTop) {
    if (vertices.size() < 2) {
        return;
    }
    const std::size_t bytes = vertices.size_bytes();
    // Lines and particles overwrite the same buffer from offset 0. GL runs commands in order, so
    // draws already issued still use the data they were given.
    EnsureCapacity(stream_, streamCapacity_, bytes);
    glNamedBufferSubData(stream_.Get(), 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    const GLuint vao = streamVao_.Get();
    glVertexArrayVertexBuffer(vao, 0, stream_.Get(), 0, sizeof(LineVertex));
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, offsetof(LineVertex, position));
    glVertexArrayAttribBinding(vao, 0, 0);
    glEnableVertexArrayAttrib(vao, 1);
    glVertexArrayAttribFormat(vao, 1, 4, GL_FLOAT, GL_FALSE, offsetof(LineVertex, color));
    glVertexArrayAttribBinding(vao, 1, 0);
    // DrawParticles leaves attribute 2 enabled on the shared vertex array, and the line layout has
    // no third attribute to feed it.
    glDisableVertexArrayAttrib(vao, 2);
    const GLuint p = lines_.Get();
    glUseProgram(p);
    glProgramUniformMatrix4fv(p, Loc(p, "uViewProjection"), 1, GL_FALSE, viewProjection_.Data());
    if (onTop) {
        glDisable(GL_DEPTH_TEST);
    }
    glBindVertexArray(vao);
    // Rounds down to whole pairs: 7 vertices draw 3 lines and the last vertex is dropped.
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 2 * 2));
    // Runs whether or not onTop was set, so later draws are depth-tested again.
    glEnable(GL_DEPTH_TEST);
}

void Renderer::DrawParticles(std::span<const ParticleVertex> particles) {
    if (particles.empty()) {
        return;
    }
    const std::size_t bytes = particles.size_bytes();
    EnsureCapacity(stream_, streamCapacity_, bytes);
    glNamedBufferSubData(stream_.Get(), 0, static_cast<GLsizeiptr>(bytes), particles.data());
    const GLuint vao = streamVao_.Get();
    // The layout is set on each call because DrawLines uses this vertex array with another stride
    // and other offsets.
    glVertexArrayVertexBuffer(vao, 0, stream_.Get(), 0, sizeof(ParticleVertex));
    glEnableVertexArrayAttrib(vao, 0);
    glVertexArrayAttribFormat(vao, 0, 3, GL_FLOAT, GL_FALSE, offsetof(ParticleVertex, position));
    glVertexArrayAttribBinding(vao, 0, 0);
    glEnableVertexArrayAttrib(vao, 1);
    glVertexArrayAttribFormat(vao, 1, 1, GL_FLOAT, GL_FALSE, offsetof(ParticleVertex, size));
    glVertexArrayAttribBinding(vao, 1, 0);
    glEnableVertexArrayAttrib(vao, 2);
    glVertexArrayAttribFormat(vao, 2, 4, GL_FLOAT, GL_FALSE, offsetof(ParticleVertex, color));
    glVertexArrayAttribBinding(vao, 2, 0);
    const GLuint p = particles_.Get();
    glUseProgram(p);
    glProgramUniformMatrix4fv(p, Loc(p, "uViewProjection"), 1, GL_FALSE, viewProjection_.Data());
    // Gives the pixels covered by one metre at a distance of one metre. With a height of 720 and a
    // 60 degree vertical field of view, 720 / (2 * tan 30°) is about 624.
    const float pixelsPerMetre =
        static_cast<float>(height_) / (2.0f * std::tan(camera_.fieldOfView * Mathf::Deg2Rad * 0.5f));
    glProgramUniform1f(p, Loc(p, "uPixelsPerMetre"), pixelsPerMetre);
    // Lets the vertex shader choose each point's size; otherwise GL would use one fixed size for
    // all of them.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With depth writes off, particles do not cut holes in one another, while solid geometry in
    // front still hides them.
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(particles.size()));
    // Restores what BeginFrame set up, since later opaque draws rely on depth writes being on and
    // blending being off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

} // namespace NorvikEngine::Host::Gl
