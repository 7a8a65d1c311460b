// Components of the showcase scene (assets/scenes/showcase.json), which demonstrates every GL
// back end: a procedural terrain with three blended layers, lit boxes and a sphere, and a flag
// whose vertices a compute kernel ("URPCRPMU", the mesh-deformation kernel) rebuilds every frame
// from a waving lattice of nodes. Each builds its meshes, materials and textures in code so the
// scene needs no other asset files.
#pragma once

#include "host/assets/Compute.h"
#include "host/components/Audio.h"
#include "host/components/Rendering.h"
#include "host/components/UI.h"

#include <memory>
#include <vector>

namespace NorvikEngine::Host::Gl {

/// Registers the showcase components (the windowed runner does, before any scene loads).
void RegisterShowcaseComponents();

// Adds a Terrain built from rolling hills: grass low, dirt on slopes, rock high.
class ShowcaseTerrain : public Behaviour {
public:
    Vector3 size{200.0f, 12.0f, 200.0f}; // x, height scale, z; m
    int resolution = 65;                 // height samples per side

protected:
    void Awake() override;
};

// A MeshFilter + MeshRenderer with a box or a sphere of one colour.
class ShowcaseShape : public Behaviour {
public:
    enum class Shape { Box, Sphere };
    Shape shape = Shape::Box;
    Vector3 size{1.0f, 1.0f, 1.0f}; // m (sphere: diameter from x)
    Color color{0.8f, 0.2f, 0.15f, 1.0f};

protected:
    void Awake() override;
};

// A flag of `columns` × `rows` vertices bound to a lattice of nodes and deformed on the GPU (or
// by the CPU kernel when headless) with the mesh-deformation contract.
class ShowcaseFlag : public Behaviour {
public:
    Vector2 size{4.0f, 2.5f}; // m
    int columns = 33;         // vertices along x
    int rows = 21;            // vertices along y
    float amplitude = 0.35f;  // wave height at the free edge, m
    float frequency = 1.2f;   // Hz
    Color color{0.15f, 0.45f, 0.9f, 1.0f};

    // For tests: the deformation program and its buffers.
    ComputeProgram* program() const { return program_.get(); }
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Deform(float time);

    std::shared_ptr<Mesh> mesh_;
    std::shared_ptr<ComputeProgram> program_;
    int kernel_ = -1;
    std::unique_ptr<GraphicsBuffer> nodes_;
    std::unique_ptr<GraphicsBuffer> bases_;
    std::unique_ptr<GraphicsBuffer> normals_;
    std::vector<Vector3> rest_; // node rest positions, local m
    std::vector<Vector3> current_;
    int nodeColumns_ = 0;
    int nodeRows_ = 0;
};

// Wires the showcase's widgets: the button pauses and resumes the flag and the sound, the slider
// sets the master volume, and the text shows both.
class ShowcaseControls : public Behaviour {
public:
    Button* button = nullptr;
    Slider* slider = nullptr;
    Text* status = nullptr;
    ShowcaseFlag* flag = nullptr;
    AudioSource* sound = nullptr;

protected:
    void Start() override;
    void Update() override;

private:
    bool paused_ = false;
};

// Primitive meshes shared by the showcase and the tests.
std::shared_ptr<Mesh> MakeBoxMesh(Vector3 size);
std::shared_ptr<Mesh> MakeSphereMesh(float radius, int segments);

} // namespace NorvikEngine::Host::Gl
