// OpenGL object wrappers for the host's GL back ends: move-only owners of programs, buffers,
// textures and vertex arrays, plus shader compilation from assets/shaders. Depends on libepoxy
// and needs a current GL 4.5 core context for every call.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

namespace NorvikEngine::Host::Gl {

// One GL name with its delete function; zero means "none".
template <void (*Delete)(GLuint)> class GlName {
public:
    GlName() = default;
    explicit GlName(GLuint name) : name_(name) {}
    GlName(const GlName&) = delete;
    GlName& operator=(const GlName&) = delete;
    GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    GlName& operator=(GlName&& other) noexcept {
        if (this != &other) {
            Reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    ~GlName() { Reset(); }

    GLuint Get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void Reset() {
        if (name_ != 0) {
            Delete(name_);
            name_ = 0;
        }
    }

private:
    GLuint name_ = 0;
};

namespace Detail {
void DeleteProgram(GLuint name);
void DeleteBuffer(GLuint name);
void DeleteTexture(GLuint name);
void DeleteVertexArray(GLuint name);
} // namespace Detail

using Program = GlName<&Detail::DeleteProgram>;
using Buffer = GlName<&Detail::DeleteBuffer>;
using Texture = GlName<&Detail::DeleteTexture>;
using VertexArray = GlName<&Detail::DeleteVertexArray>;

// Compiles and links a program from vertex + fragment sources; throws with the driver's log and
// the given label on failure.
Program CompileProgram(const std::string& label, const std::string& vertexSource,
                       const std::string& fragmentSource);
Program CompileComputeProgram(const std::string& label, const std::string& computeSource);

// Reads a whole text file (shader sources); throws naming the file when it cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);
// A shader source from the shader folder with its `#include "file"` lines expanded (one level:
// shared lighting code).
std::string LoadShaderSource(const std::string& fileName);

// The folder holding the GLSL sources: NORVIK_SHADER_DIR when set, else assets/shaders under the
// working directory, else the one next to the executable's ../../assets (the build tree layout).
std::filesystem::path ShaderFolder();

Buffer CreateBuffer(std::size_t bytes, const void* data, GLbitfield storageFlags);
VertexArray CreateVertexArray();

// An RGBA8 2-D texture with mipmaps, repeat wrapping and trilinear filtering.
Texture CreateTextureRgba(int width, int height, const unsigned char* pixels);
// A one-texel texture of the given colour (the "no texture" stand-in: sampling gives white etc.).
Texture CreateSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
// Loads a PNG/JPG/TGA with stb_image; throws naming the file on failure.
Texture LoadTextureFile(const std::filesystem::path& path);

// Throws with the label when the GL error flag is set (used after set-up, never per draw).
void CheckGlError(const char* label);

} // namespace NorvikEngine::Host::Gl
