/*
 * Creates the GL objects the renderer and the kernels use, and reads the shader and image files
 * behind them. Shader text goes from ShaderFolder through ReadTextFile or LoadShaderSource to
 * CompileStage and Link, which hand back an owning Program. Buffers and textures are made with
 * direct state access, so creating them leaves the current bindings alone. Compile, link and file
 * failures throw with the label or path in the message. A GL context must be current for
 * everything except the file functions.
 */
#include "host/gl/GlResources.h"

#include <stb_image.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace NorvikEngine::Host::Gl {

namespace Detail {
// GL ignores the name 0 in each of these four delete calls, so an empty handle does no harm here.
void DeleteProgram(GLuint name) {
    glDeleteProgram(name);
}
void DeleteBuffer(GLuint name) {
    glDeleteBuffers(1, &name);
}
void DeleteTexture(GLuint name) {
    glDeleteTextures(1, &name);
}
void DeleteVertexArray(GLuint name) {
    glDeleteVertexArrays(1, &name);
}
} // namespace Detail

namespace {

GLuint CompileStage(const std::string& label, GLenum stage, const std::string& source) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The log keeps at least one character, so data() points to real storage even when the
        // driver reports no log.
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        // The shader is still a bare name with no owner, so it has to be deleted before the throw.
        glDeleteShader(shader);
        throw std::runtime_error("shader '" + label + "' does not compile: " + log);
    }
    return shader;
}

Program Link(const std::string& label, std::initializer_list<GLuint> shaders) {
    GLuint program = glCreateProgram();
    for (GLuint s : shaders) {
        glAttachShader(program, s);
    }
    glLinkProgram(program);
    // Link takes over the shaders it is given. They are released before the status is checked, so
    // success and failure both free them; a linked program no longer needs them.
    for (GLuint s : shaders) {
        glDetachShader(program, s);
        glDeleteShader(s);
    }
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        glDeleteProgram(program);
        throw std::runtime_error("shader '" + label + "' does not link: " + log);
    }
    return Program(program);
}

} // namespace

Program CompileProgram(const std::string& label, const std::string& vertexSource,
                       const std::string& fragmentSource) {
    GLuint vs = CompileStage(label, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    // Until Link takes over, nothing owns the vertex shader, so a fragment shader that fails to
    // compile must release it here.
    try {
        fs = CompileStage(label, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    return Link(label, {vs, fs});
}

Program CompileComputeProgram(const std::string& label, const std::string& computeSource) {
    return Link(label, {CompileStage(label, GL_COMPUTE_SHADER, computeSource)});
}

std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read '" + path.string() + "'");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LoadShaderSource(const std::string& fileName) {
    std::istringstream in(ReadTextFile(ShaderFolder() / fileName));
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
        // The directive must start the line and end with the closing quote; the size test demands
        // a file name of at least one character. For #include "common.glsl" the line has 22
        // characters, and substr(10, 11) yields common.glsl. The included text is pasted without
        // being scanned, so includes inside it are not expanded.
        if (line.rfind("#include \"", 0) == 0 && line.size() > 11 && line.back() == '"') {
            out += ReadTextFile(ShaderFolder() / line.substr(10, line.size() - 11));
        } else {
            out += line;
        }
        out += '\n';
    }
    return out;
}

std::filesystem::path ShaderFolder() {
    // The environment variable wins whenever it is not empty, and its folder is not checked for
    // existence. After it come the working directory and then the folders above the executable.
    if (const char* env = std::getenv("NORVIK_SHADER_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    std::filesystem::path local = std::filesystem::path("assets") / "shaders";
    if (std::filesystem::is_directory(local, ec)) {
        return local;
    }
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder towards the root, which itself is not tried: for
        // /opt/game/bin/app it looks in /opt/game/bin, /opt/game and /opt. If the link cannot be
        // read, the search is skipped.
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets" / "shaders", ec)) {
                return dir / "assets" / "shaders";
            }
        }
    }
    // Nothing was found, so the relative path is returned anyway and a later read fails with that
    // path in its message.
    return local;
}

Buffer CreateBuffer(std::size_t bytes, const void* data, GLbitfield storageFlags) {
    GLuint name = 0;
    glCreateBuffers(1, &name);
    // Zero-sized storage is an error in GL; keep one byte so an empty mesh still has a name.
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(bytes > 0 ? bytes : 1), bytes > 0 ? data : nullptr,
                         storageFlags);
    return Buffer(name);
}

VertexArray CreateVertexArray() {
    GLuint name = 0;
    glCreateVertexArrays(1, &name);
    return VertexArray(name);
}

Texture CreateTextureRgba(int width, int height, const unsigned char* pixels) {
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    int levels = 1;
    // Counts the levels down to 1 × 1, since this storage needs its full number up front: 256 × 64
    // halves eight times and gets 9 levels, 1 × 1 gets 1.
    for (int size = std::max(width, height); size > 1; size /= 2) {
        ++levels;
    }
    glTextureStorage2D(name, levels, GL_RGBA8, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(name, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Must follow the upload, because the smaller levels are computed from level 0.
    glGenerateTextureMipmap(name);
    glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return Texture(name);
}

Texture CreateSolidTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    const unsigned char texel[4] = {r, g, b, a};
    return CreateTextureRgba(1, 1, texel);
}

Texture LoadTextureFile(const std::filesystem::path& path) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which matches the upload
    // format; channels receives the file's own count.
    stbi_uc* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        throw std::runtime_error("cannot load texture '" + path.string() + "': " + stbi_failure_reason());
    }
    Texture texture = CreateTextureRgba(width, height, pixels);
    // GL has copied the pixels by the time the upload call returns, so they can be released here.
    stbi_image_free(pixels);
    return texture;
}

void CheckGlError(const char* label) {
    // Reading an error also clears it. The error may come from any earlier GL call since the last
    // check, so the label tells where it was noticed and not necessarily where it arose.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", error);
        throw std::runtime_error(std::string("GL error ") + code + " in " + label);
    }
}

} // namespace NorvikEngine::Host::Gl
