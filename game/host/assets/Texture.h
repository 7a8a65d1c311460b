// A texture asset (assets/textures/<name>.png or .jpg).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NorvikEngine::Host {

/// RGBA8 texture; row 0 is the top of the image.
class Texture {
public:
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    /// Texture `name` of assets/textures (".png" when the name has no extension).
    static std::shared_ptr<Texture> Load(const std::string& name);
    /// Reads a PNG or JPEG (std::runtime_error naming the file).
    static std::shared_ptr<Texture> LoadFile(const std::string& path);

    const std::string& name() const { return _name; }
    int width() const { return _width; }
    int height() const { return _height; }
    const std::vector<std::uint8_t>& pixels() const { return _pixels; }
    std::uint64_t version() const { return _version; }

private:
    std::string _name;
    int _width, _height;
    std::vector<std::uint8_t> _pixels;
    std::uint64_t _version = 1;
};

} // namespace NorvikEngine::Host
