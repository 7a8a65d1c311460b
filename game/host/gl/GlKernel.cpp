/*
 * Wraps one compiled compute program so that callers can address its storage blocks and uniforms
 * by name. The constructor asks the linked program for its blocks and gives each a binding point;
 * SetBuffer then only records a buffer name, and Dispatch does the actual GL binding. Uniforms
 * take the other path: they are written into the program at once and keep their value until set
 * again. Every block needs a buffer before the first Dispatch, and recorded buffers stay in place
 * for later ones.
 */
#include "host/gl/GlKernel.h"

#include <stdexcept>
#include <vector>

namespace NorvikEngine::Host::Gl {

// The name is moved into name_ first and program_ is built from name_, which works only while
// name_ is declared before program_ in the class.
GlKernel::GlKernel(std::string name, const std::string& source)
    : name_(std::move(name)), program_(CompileComputeProgram(name_, source)) {
    GLuint program = program_.Get();
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint i = 0; i < blocks; ++i) {
        GLint length = 0;
        const GLenum property = GL_NAME_LENGTH;
        glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1,
                               nullptr, &length);
        std::string block(static_cast<std::size_t>(length), '\0');
        glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), length, nullptr,
                                 block.data());
        // The reported length counts the terminating zero, so a block called "Verts" arrives as 6
        // characters and is cut to 5. Without the cut, lookups by plain name would fail.
        block.resize(block.find('\0') == std::string::npos ? block.size() : block.find('\0'));
        // Binding points follow the block's resource index: unique within the program.
        glShaderStorageBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        bindings_[block] = static_cast<GLuint>(i);
    }
    glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize_.data());
}

GlKernel GlKernel::FromFile(const std::string& name) {
    // The text is used as read: include lines are not expanded here, as LoadShaderSource would do.
    return GlKernel(name, ReadTextFile(ShaderFolder() / (name + ".comp")));
}

void GlKernel::SetBuffer(const std::string& block, GLuint buffer) {
    auto it = bindings_.find(block);
    if (it == bindings_.end()) {
        throw std::runtime_error("kernel '" + name_ + "' has no buffer '" + block + "'");
    }
    // Only the name is stored, so the buffer must still exist when Dispatch runs. Setting the same
    // block again replaces the earlier entry.
    bound_[it->second] = buffer;
}

bool GlKernel::HasParameter(const std::string& uniform) const {
    return glGetProgramResourceIndex(program_.Get(), GL_UNIFORM, uniform.c_str()) != GL_INVALID_INDEX ||
           glGetProgramResourceIndex(program_.Get(), GL_UNIFORM, (uniform + "[0]").c_str()) !=
               GL_INVALID_INDEX;
}

GLint GlKernel::Uniform(const std::string& uniform, GLenum* type) const {
    GLuint index = glGetProgramResourceIndex(program_.Get(), GL_UNIFORM, uniform.c_str());
    if (index == GL_INVALID_INDEX) {
        // Arrays are listed as "name[0]".
        index = glGetProgramResourceIndex(program_.Get(), GL_UNIFORM, (uniform + "[0]").c_str());
    }
    if (index == GL_INVALID_INDEX) {
        throw std::runtime_error("kernel '" + name_ + "' has no parameter '" + uniform + "'");
    }
    // The values come back in the order of this list: type first, then location.
    const GLenum properties[] = {GL_TYPE, GL_LOCATION};
    GLint values[2] = {0, -1};
    glGetProgramResourceiv(program_.Get(), GL_UNIFORM, index, 2, properties, 2, nullptr, values);
    *type = static_cast<GLenum>(values[0]);
    return values[1];
}

void GlKernel::SetInt(const std::string& uniform, int value) {
    GLenum type = 0;
    GLint location = Uniform(uniform, &type);
    // GL rejects an integer call on a float uniform, so the value is converted when the shader
    // declares a float.
    if (type == GL_FLOAT) {
        glProgramUniform1f(program_.Get(), location, static_cast<float>(value));
    } else {
        glProgramUniform1i(program_.Get(), location, value);
    }
}

void GlKernel::SetFloats(const std::string& uniform, std::span<const float> values) {
    GLenum type = 0;
    GLint location = Uniform(uniform, &type);
    const auto count = static_cast<GLsizei>(values.size());
    // The declared type decides how the flat list is grouped, and the division drops a remainder:
    // 7 floats for a vec3 array set 2 elements and leave the last float unused.
    switch (type) {
    case GL_FLOAT_VEC2:
        glProgramUniform2fv(program_.Get(), location, count / 2, values.data());
        break;
    case GL_FLOAT_VEC3:
        glProgramUniform3fv(program_.Get(), location, count / 3, values.data());
        break;
    case GL_FLOAT_VEC4:
        glProgramUniform4fv(program_.Get(), location, count / 4, values.data());
        break;
    default: // float or float[n]
        glProgramUniform1fv(program_.Get(), location, count, values.data());
        break;
    }
}

void GlKernel::Dispatch(unsigned groupsX, unsigned groupsY, unsigned groupsZ) {
    // This test comes before the one for zero groups, so a missing buffer throws even when there
    // is nothing to run.
    for (const auto& [block, binding] : bindings_) {
        if (bound_.count(binding) == 0) {
            throw std::runtime_error("kernel '" + name_ + "' dispatched without buffer '" + block + "'");
        }
    }
    if (groupsX == 0 || groupsY == 0 || groupsZ == 0) {
        return;
    }
    glUseProgram(program_.Get());
    // Indexed binding points belong to the context and not to the program, so another kernel may
    // have changed them; they are bound again for each dispatch.
    for (const auto& [binding, buffer] : bound_) {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, buffer);
    }
    glDispatchCompute(groupsX, groupsY, groupsZ);
    glMemoryBarrier(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT |
                    GL_BUFFER_UPDATE_BARRIER_BIT | GL_ELEMENT_ARRAY_BARRIER_BIT);
    glUseProgram(0);
}

} // namespace NorvikEngine::Host::Gl
