// Materials: {"color", "texture", "shading", "textureScale"} files under assets/materials.
#include "host/assets/Material.h"

#include "host/core/ContentLimits.h"
#include "host/core/JsonConvert.h"
#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace NorvikEngine::Host {

// Turns a JSON file under the materials folder into a shared Material. The file is parsed first,
// then the object's keys are matched one by one against the known fields and converted onto a
// fresh material, so an absent key leaves the class default. A "texture" key loads that texture
// within the same call. An unknown key or shading word throws, so a misspelling fails the load
// instead of being ignored.
std::shared_ptr<Material> Material::Load(const std::string& name) {
    std::string rel = name + ".json";
    auto path = SafePath(Assets::root() / "materials", rel);
    // Parsing stays outside the try and receives its own label, so its errors do not get the
    // prefix added at the end.
    nlohmann::json j = ContentLimits::ParseJsonFile(path, "materials/" + rel);
    auto m = std::make_shared<Material>(name);
    try {
        if (!j.is_object())
            throw std::runtime_error("expected an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "color")
                m->color = FromJson<Color>(it.value());
            else if (k == "texture")
                m->texture = Assets::Load<Texture>(FromJson<std::string>(it.value()));
            else if (k == "textureScale")
                m->textureScale = FromJson<Vector2>(it.value());
            else if (k == "shading") {
                std::string s = FromJson<std::string>(it.value());
                if (s == "lit")
                    m->shading = Shading::Lit;
                else if (s == "unlit")
                    m->shading = Shading::Unlit;
                else if (s == "transparent")
                    m->shading = Shading::Transparent;
                else if (s == "vertexColor")
                    m->shading = Shading::VertexColor;
                else
                    throw std::runtime_error("shading: expected lit, unlit, transparent or vertexColor");
            } else
                throw std::runtime_error("unknown field '" + k + "'");
        }
    } catch (const std::exception& e) {
        // Conversion and texture failures also pass through here, which puts the material's name
        // in front of the cause.
        throw std::runtime_error("materials/" + rel + ": " + e.what());
    }
    return m;
}

} // namespace NorvikEngine::Host
