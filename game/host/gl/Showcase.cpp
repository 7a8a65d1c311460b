/*
 * Builds the showcase scene's components from code: speckled textures, box and sphere meshes, a
 * hilly terrain, a waving flag and the widgets that control it. RegisterShowcaseComponents
 * supplies readers that fill the public fields, and the Awake methods turn those fields into
 * meshes, materials and buffers, so the fields have to be set first. The flag alone keeps working
 * per frame on geometry: Awake binds its vertices to a lattice of nodes, then Deform moves the
 * nodes and dispatches the kernel.
 */
#include "host/gl/Showcase.h"

#include "host/core/Time.h"
#include "host/gl/MeshDeformKernel.h"
#include "host/scene/ComponentRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace NorvikEngine::Host::Gl {

namespace {

std::shared_ptr<Host::Texture> NoiseTexture(const char* name, Color base, float variation,
                                            std::uint32_t seed) {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    std::uint32_t state = seed;
    for (int i = 0; i < kSize * kSize; ++i) {
        state = state * 1664525u + 1013904223u; // LCG: deterministic speckle
        // The top 24 bits divided by 2^24 give a value in [0, 1). With a variation of 0.12 the
        // offset lies between −0.06 and 0.06, so a base channel of 0.30 ends up as a byte from 61
        // to 92. All three channels share one offset, which keeps the speckle to light and dark.
        float n = (static_cast<float>(state >> 8) / 16777216.0f - 0.5f) * variation;
        auto channel = [&](float c) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(c + n, 0.0f, 1.0f) * 255.0f));
        };
        rgba[static_cast<std::size_t>(i) * 4 + 0] = channel(base.r);
        rgba[static_cast<std::size_t>(i) * 4 + 1] = channel(base.g);
        rgba[static_cast<std::size_t>(i) * 4 + 2] = channel(base.b);
        rgba[static_cast<std::size_t>(i) * 4 + 3] = 255;
    }
    return std::make_shared<Host::Texture>(name, kSize, kSize, std::move(rgba));
}

// Reuses a filter or renderer that the node already has, so it never adds a second one. The
// material is new for each call, so recolouring one object leaves the others alone.
void AddRenderer(Node& node, std::shared_ptr<Mesh> mesh, Color color) {
    auto material = std::make_shared<Material>("showcase");
    material->color = color;
    auto* filter = node.GetComponent<MeshFilter>();
    if (filter == nullptr) {
        filter = node.AddComponent<MeshFilter>();
    }
    filter->sharedMesh = std::move(mesh);
    auto* renderer = node.GetComponent<MeshRenderer>();
    if (renderer == nullptr) {
        renderer = node.AddComponent<MeshRenderer>();
    }
    renderer->sharedMaterials = {material};
}

} // namespace

// Gives each face four vertices of its own, 24 in all, because a corner shared between faces could
// hold only one normal and the edges would be shaded round.
std::shared_ptr<Mesh> MakeBoxMesh(Vector3 size) {
    auto mesh = std::make_shared<Mesh>("box");
    const Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3> positions;
    std::vector<Vector3> vertexNormals;
    std::vector<Vector2> uvs;
    std::vector<std::uint32_t> indices;
    for (const Vector3& n : normals) {
        // Two axes spanning the face.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // Since v = n × u, the product u × v gives n back on every face. The single corner order
        // below therefore winds all six faces alike seen from outside; swapping the operands would
        // reverse them.
        Vector3 v = Vector3::Cross(n, u);
        const auto base = static_cast<std::uint32_t>(positions.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            Vector3 p = n + u * c[0] + v * c[1];
            positions.push_back(Vector3::Scale(p, h));
            vertexNormals.push_back(n);
            uvs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(vertexNormals);
    mesh->SetUVs(uvs);
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Stacks rings from the top pole to the bottom one, with at least 3 rings and 6 segments. 32
// segments give 16 rings and 17 × 33 = 561 vertices.
std::shared_ptr<Mesh> MakeSphereMesh(float radius, int segments) {
    auto mesh = std::make_shared<Mesh>("sphere");
    const int rings = std::max(segments / 2, 3);
    segments = std::max(segments, 6);
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // Includes s == segments, so the last column repeats the first one's positions with u = 1
        // instead of 0. Without it the last strip would run the whole texture backwards.
        for (int s = 0; s <= segments; ++s) {
            float theta = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            positions.push_back(n * radius);
            normals.push_back(n);
            uvs.push_back({static_cast<float>(s) / static_cast<float>(segments),
                           1.0f - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    std::vector<std::uint32_t> indices;
    // A ring holds segments + 1 vertices because of the repeated seam column, so the vertex
    // straight below i is i + stride.
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            auto i = static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            indices.insert(indices.end(), {i, i + 1, i + stride, i + 1, i + stride + 1, i + stride});
        }
    }
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Samples one height function for both the relief and the layer weights, so the colours follow the
// hills although the two grids may differ in size.
void ShowcaseTerrain::Awake() {
    auto data = std::make_shared<TerrainData>();
    data->size = size;
    const int n = std::max(resolution, 2);
    std::vector<float> heights(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    auto hill = [](float x, float z) {
        // Gentle rolling hills, 0..1, flat enough near the middle for the props.
        float h = 0.5f + 0.25f * std::sin(x * 6.2f) * std::cos(z * 5.1f) + 0.25f * std::sin((x + z) * 11.0f);
        float centre = std::hypot(x - 0.5f, z - 0.5f);
        // This is 0 within 0.12 of the centre and 1 from 0.37 outwards, which blends the hills
        // into a plateau at 0.15. At a distance of 0.245 it is 0.5, so the ground lies halfway
        // between 0.15 and the hill.
        float flat = std::clamp((centre - 0.12f) / 0.25f, 0.0f, 1.0f);
        return std::clamp(0.15f + (h - 0.15f) * flat, 0.0f, 1.0f);
    };
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            heights[static_cast<std::size_t>(row) * static_cast<std::size_t>(n) +
                    static_cast<std::size_t>(column)] =
                hill(static_cast<float>(column) / static_cast<float>(n - 1),
                     static_cast<float>(row) / static_cast<float>(n - 1));
        }
    }
    data->SetHeights(n, heights);
    // Three layers by height: grass, dirt, rock; weights sum to one in every cell.
    const int w = 64;
    std::vector<float> weights(static_cast<std::size_t>(w) * w * 3);
    for (int row = 0; row < w; ++row) {
        for (int column = 0; column < w; ++column) {
            float h = hill(static_cast<float>(column) / (w - 1), static_cast<float>(row) / (w - 1));
            // Dirt takes only what rock leaves and grass takes the rest, so no weight goes
            // negative. A height of 0.525 gives half grass and half dirt, 0.65 gives dirt alone,
            // and 0.775 gives half dirt and half rock.
            float rock = std::clamp((h - 0.7f) / 0.15f, 0.0f, 1.0f);
            float dirt = std::clamp((h - 0.45f) / 0.15f, 0.0f, 1.0f) * (1.0f - rock);
            float grass = 1.0f - rock - dirt;
            std::size_t i = (static_cast<std::size_t>(row) * w + static_cast<std::size_t>(column)) * 3;
            weights[i] = grass;
            weights[i + 1] = dirt;
            weights[i + 2] = rock;
        }
    }
    data->SetAlphamaps(w, w, 3, weights);
    // The order has to match the weight channels written above.
    data->layers = {
        {NoiseTexture("grass", Color(0.30f, 0.55f, 0.20f), 0.12f, 1u), Vector2(8.0f, 8.0f), Color::white()},
        {NoiseTexture("dirt", Color(0.50f, 0.38f, 0.24f), 0.15f, 2u), Vector2(6.0f, 6.0f), Color::white()},
        {NoiseTexture("rock", Color(0.52f, 0.52f, 0.55f), 0.2f, 3u), Vector2(5.0f, 5.0f), Color::white()},
    };
    auto* terrain = node().GetComponent<Terrain>();
    if (terrain == nullptr) {
        terrain = node().AddComponent<Terrain>();
    }
    terrain->terrainData = data;
}

// A sphere uses only size.x, halved into a radius; a box uses all three sides.
void ShowcaseShape::Awake() {
    AddRenderer(node(), shape == Shape::Box ? MakeBoxMesh(size) : MakeSphereMesh(size.x * 0.5f, 32), color);
}

// Builds the flat rest pose and binds every vertex to three lattice nodes. That binding is
// uploaded once; afterwards a frame uploads only node positions, by default 54 nodes for 693
// vertices.
void ShowcaseFlag::Awake() {
    RegisterMeshDeformKernel();
    columns = std::max(columns, 2);
    rows = std::max(rows, 2);
    // One lattice node every four vertices: the kernel interpolates between them.
    nodeColumns_ = (columns - 1) / 4 + 1;
    nodeRows_ = (rows - 1) / 4 + 1;
    nodeColumns_ = std::max(nodeColumns_, 2);
    nodeRows_ = std::max(nodeRows_, 2);
    const float dx = size.x / static_cast<float>(nodeColumns_ - 1);
    const float dy = size.y / static_cast<float>(nodeRows_ - 1);
    for (int j = 0; j < nodeRows_; ++j) {
        for (int i = 0; i < nodeColumns_; ++i) {
            rest_.push_back({static_cast<float>(i) * dx, static_cast<float>(j) * dy, 0.0f});
        }
    }
    current_ = rest_;

    mesh_ = std::make_shared<Mesh>("flag");
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    std::vector<VertexBasis> bases;
    std::vector<float> restNormals;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            float u = static_cast<float>(c) / static_cast<float>(columns - 1);
            float v = static_cast<float>(r) / static_cast<float>(rows - 1);
            Vector3 p(u * size.x, v * size.y, 0.0f);
            positions.push_back(p);
            uvs.push_back({u, v});
            // Bind to the lower-left node of the cell and its right and upper neighbours; the cell
            // is a rectangle so its frame (e1, e2, n) is orthogonal and the coordinates are plain
            // ratios.
            int i = std::min(static_cast<int>(p.x / dx), nodeColumns_ - 2);
            // The caps on i and j matter at the far edges. At x = 4 with dx = 0.5 the ratio is 8,
            // but the cell has to start at node 7 for a + 1 to exist; the vertex then gets
            // coordinate 1.
            int j = std::min(static_cast<int>(p.y / dy), nodeRows_ - 2);
            std::int32_t a = j * nodeColumns_ + i;
            // By default the vertex in column 5, row 2 lies at (0.625, 0.25). That gives i = 1 and
            // j = 0, so a = 1 with neighbours 2 and 10, and the coordinates 0.25 and 0.5.
            VertexBasis b{(p.x - rest_[static_cast<std::size_t>(a)].x) / dx,
                          (p.y - rest_[static_cast<std::size_t>(a)].y) / dy,
                          0.0f,
                          a,
                          a + 1,
                          a + nodeColumns_};
            bases.push_back(b);
            // Rest normal −Z (towards a camera in front) in binding coordinates: M⁻¹ n = (0, 0, −1).
            restNormals.insert(restNormals.end(), {0.0f, 0.0f, -1.0f});
        }
    }
    std::vector<std::uint32_t> indices;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            auto i = static_cast<std::uint32_t>(r * columns + c);
            auto w = static_cast<std::uint32_t>(columns);
            // Going up before going right winds the triangles towards −Z, in line with the rest
            // normals.
            indices.insert(indices.end(), {i, i + w, i + 1, i + 1, i + w, i + w + 1});
        }
    }
    mesh_->SetVertices(positions);
    mesh_->SetUVs(uvs);
    mesh_->SetSubMeshCount(1);
    mesh_->SetTriangles(indices, 0);
    mesh_->RecalculateNormals();
    mesh_->RecalculateBounds();
    // The kernel works directly on the mesh's vertex buffer, so these access flags are set before
    // GetVertexBuffer is called below.
    mesh_->vertexBufferTarget = mesh_->vertexBufferTarget | BufferTarget::Raw | BufferTarget::Structured;
    AddRenderer(node(), mesh_, color);
    auto* renderer = node().GetComponent<MeshRenderer>();
    // The kernel moves vertices on the GPU, where the CPU bounds cannot follow: use a box that
    // holds every pose.
    renderer->hasLocalBounds = true;
    renderer->localBounds =
        Bounds(Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f),
               Vector3(size.x + 2.0f * amplitude, size.y + 2.0f * amplitude, 4.0f * amplitude + 1.0f));

    program_ = ComputeProgram::Load(kMeshDeformProgram)->Instantiate();
    kernel_ = program_->FindKernel(kMeshDeformKernel);
    nodes_ = std::make_unique<GraphicsBuffer>(BufferTarget::Structured, rest_.size(), 12);
    bases_ = std::make_unique<GraphicsBuffer>(BufferTarget::Structured, bases.size(), sizeof(VertexBasis));
    normals_ = std::make_unique<GraphicsBuffer>(BufferTarget::Structured, bases.size(), 12);
    bases_->SetData(bases);
    normals_->SetData(restNormals);
    // The program receives plain pointers, so the buffers must stay alive while they are bound.
    // OnDestroy clears the same four names.
    program_->SetBuffer(kernel_, "verticesBuffer", &mesh_->GetVertexBuffer());
    program_->SetBuffer(kernel_, "basisBuffer", bases_.get());
    program_->SetBuffer(kernel_, "nBuffer", nodes_.get());
    program_->SetBuffer(kernel_, "snBuffer", normals_.get());
    program_->SetInt("vertexCount", static_cast<int>(mesh_->vertexCount()));
    // Has to come last, as it uses the mesh, buffers and bindings above. It also gives nodes_ its
    // first contents.
    Deform(0.0f);
}

// Computes each node from its rest position and the given time, not from the last pose, so errors
// can't build up and skipped frames leave nothing to catch up on.
void ShowcaseFlag::Deform(float time) {
    const Vector3 origin = node().position();
    for (std::size_t k = 0; k < rest_.size(); ++k) {
        const Vector3& r = rest_[k];
        // A travelling wave whose height grows from the pole (x = 0) to the free edge.
        float along = r.x / std::max(size.x, 0.01f);
        // The 1.5 puts one and a half waves along the flag, and subtracting it makes the crests
        // run away from the pole. Halfway along at time 0 the phase is −0.75 turns, whose sine is
        // 1, so by default the offset is 0.35 × 0.5 = 0.175.
        float wave = amplitude * along * std::sin(2.0f * Mathf::PI * (frequency * time - along * 1.5f));
        current_[k] = origin + Vector3(r.x, r.y - 0.1f * along * along, wave);
    }
    nodes_->SetData(current_);
    const float centre[3] = {origin.x, origin.y, origin.z};
    program_->SetFloats("currentPos", centre);
    // Rounds up so that a partly filled last group still runs: 693 vertices need 44 groups, as 43
    // groups of 16 would cover only 688.
    const auto groups = static_cast<std::uint32_t>((mesh_->vertexCount() + 15) / 16);
    auto* renderer = node().GetComponent<MeshRenderer>();
    // Like the game's deformed meshes, skip the work while nobody can see it.
    if (renderer == nullptr || renderer->isVisible) {
        program_->Dispatch(kernel_, groups, 1, 1);
    }
}

void ShowcaseFlag::Update() {
    Deform(Time::time());
}

// Unbinds the buffers before the members that own them go away, since the shared program can
// outlive this component.
void ShowcaseFlag::OnDestroy() {
    if (program_) {
        program_->SetBuffer(kernel_, "verticesBuffer", nullptr);
        program_->SetBuffer(kernel_, "basisBuffer", nullptr);
        program_->SetBuffer(kernel_, "nBuffer", nullptr);
        program_->SetBuffer(kernel_, "snBuffer", nullptr);
    }
}

// Each widget is optional. The button's listener captures this, so the component has to live as
// long as clicks can arrive.
void ShowcaseControls::Start() {
    if (button != nullptr) {
        button->onClick.AddListener([this] {
            paused_ = !paused_;
            if (flag != nullptr) {
                flag->SetEnabled(!paused_);
            }
            if (sound != nullptr) {
                paused_ ? sound->Pause() : sound->UnPause();
            }
        });
    }
    if (slider != nullptr) {
        // Set without notifying, so that showing the current volume doesn't write it back.
        slider->SetValueWithoutNotify(AudioListener::volume());
        slider->onValueChanged.AddListener([](float v) { AudioListener::SetVolume(v); });
    }
}

void ShowcaseControls::Update() {
    if (status != nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "%s  |  volume %d%%", paused_ ? "paused" : "waving",
                      static_cast<int>(std::lround(AudioListener::volume() * 100.0f)));
        status->text = line;
    }
}

// These strings are the names and keys that scene data uses, so changing one breaks the scenes
// that mention it.
void RegisterShowcaseComponents() {
    ComponentRegistry::Register<ShowcaseControls>("ShowcaseControls",
                                                  [](ShowcaseControls& c, const SettingsReader& s) {
                                                      s.ReadComponent("button", c.button);
                                                      s.ReadComponent("slider", c.slider);
                                                      s.ReadComponent("status", c.status);
                                                      s.ReadComponent("flag", c.flag);
                                                      s.ReadComponent("sound", c.sound);
                                                  });

    ComponentRegistry::Register<ShowcaseTerrain>("ShowcaseTerrain",
                                                 [](ShowcaseTerrain& c, const SettingsReader& s) {
                                                     s.Read("size", c.size);
                                                     s.Read("resolution", c.resolution);
                                                 });

    ComponentRegistry::Register<ShowcaseShape>(
        "ShowcaseShape", [](ShowcaseShape& c, const SettingsReader& s) {
            std::string shape = "box";
            s.Read("shape", shape);
            if (shape != "box" && shape != "sphere") {
                s.Fail("shape", "expected \"box\" or \"sphere\"");
            }
            c.shape = shape == "box" ? ShowcaseShape::Shape::Box : ShowcaseShape::Shape::Sphere;
            s.Read("size", c.size);
            s.Read("color", c.color);
        });

    ComponentRegistry::Register<ShowcaseFlag>("ShowcaseFlag", [](ShowcaseFlag& c, const SettingsReader& s) {
        s.Read("size", c.size);
        s.Read("columns", c.columns);
        s.Read("rows", c.rows);
        s.Read("amplitude", c.amplitude);
        s.Read("frequency", c.frequency);
        s.Read("color", c.color);
    });
}

} // namespace NorvikEngine::Host::Gl
