// One GL compute kernel: a compute program compiled from assets/shaders/<kernel>.comp, with its
// shader-storage blocks and uniforms addressed by name, as compute programs are in the host's
// interface. Buffers are GL buffer names owned elsewhere (mesh vertex buffers, structured buffers).
#pragma once

#include "host/gl/GlResources.h"

#include <map>
#include <span>
#include <string>

namespace NorvikEngine::Host::Gl {

class GlKernel {
public:
    // Compiles `source`; throws naming the kernel when it does not compile or link.
    GlKernel(std::string name, const std::string& source);
    // Loads <shader folder>/<name>.comp.
    static GlKernel FromFile(const std::string& name);

    const std::string& Name() const { return name_; }
    bool HasBuffer(const std::string& block) const { return bindings_.count(block) != 0; }
    bool HasParameter(const std::string& uniform) const;
    // Throws when the kernel declares no storage block or uniform of that name.
    void SetBuffer(const std::string& block, GLuint buffer);
    void SetInt(const std::string& uniform, int value);
    void SetFloats(const std::string& uniform, std::span<const float> values);
    // Runs groupsX × groupsY × groupsZ work groups, then makes the writes visible to vertex
    // fetch, later dispatches and buffer reads.
    void Dispatch(unsigned groupsX, unsigned groupsY, unsigned groupsZ);
    // The work-group size the shader declares (local_size_x/y/z).
    std::array<int, 3> GroupSize() const { return groupSize_; }

private:
    GLint Uniform(const std::string& uniform, GLenum* type) const;

    std::string name_;
    Program program_;
    std::map<std::string, GLuint> bindings_; // storage block -> binding point
    std::map<GLuint, GLuint> bound_;         // binding point -> buffer
    std::array<int, 3> groupSize_{1, 1, 1};
};

} // namespace NorvikEngine::Host::Gl
