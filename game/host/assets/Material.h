// A material asset (assets/materials/<name>.json): colour, texture, tiling and shading.
#pragma once

#include "host/assets/Texture.h"
#include "host/core/Math.h"

#include <memory>
#include <string>

namespace NorvikEngine::Host {

class Material {
public:
    enum class Shading { Lit, Unlit, Transparent, VertexColor };

    explicit Material(std::string name = "Material") : _name(std::move(name)) {}
    /// Reads assets/materials/<name>.json: {"color": [r,g,b,a], "texture": "<name>", "shading": "lit"}.
    static std::shared_ptr<Material> Load(const std::string& name);

    const std::string& name() const { return _name; }
    Color color = Color::white();          ///< multiplies the texture and vertex colour
    std::shared_ptr<Texture> texture;      ///< may be null: plain colour
    Vector2 textureScale = Vector2::one(); ///< uv tiling
    Shading shading = Shading::Lit;

private:
    std::string _name;
};

} // namespace NorvikEngine::Host
