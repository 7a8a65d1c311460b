// Textures: RGBA8 pixels decoded from PNG or JPEG.
#include "host/assets/Texture.h"

#include "host/core/Resources.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#include <filesystem>
#include <stdexcept>

namespace NorvikEngine::Host {

// Decodes image files into tightly packed RGBA8 pixels held by a shared Texture. A name is
// resolved to a path, the file is read whole into memory, and the decoded pixels are copied into a
// vector that the constructor takes over. The constructor rejects negative sizes and any buffer
// that is not width * height * 4 bytes, so a 2x3 texture needs 24.
Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
    : _name(std::move(name)), _width(width), _height(height), _pixels(std::move(rgba)) {
    if (width < 0 || height < 0 || _pixels.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::invalid_argument("texture '" + _name + "': pixel data does not match " +
                                    std::to_string(width) + "x" + std::to_string(height) + " RGBA");
}

std::shared_ptr<Texture> Texture::Load(const std::string& name) {
    return LoadFile(Assets::PathOf("textures", name, ".png").string());
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    int w = 0, h = 0, n = 0;
    // The final 4 forces four channels whatever the file holds; n only receives the file's own
    // channel count.
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px)
        throw std::runtime_error("'" + path + "': not a readable PNG or JPEG image (" +
                                 stbi_failure_reason() + ")");
    // Copied so that the decoder's buffer can be released straight away.
    std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(px);
    return std::make_shared<Texture>(std::filesystem::path(path).stem().string(), w, h, std::move(rgba));
}

} // namespace NorvikEngine::Host
