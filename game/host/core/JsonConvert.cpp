// The number readers behind FromJson.
#include "host/core/JsonConvert.h"

#include <cmath>

namespace NorvikEngine::Host {

namespace detail {
float JsonFloat(const nlohmann::json& j) {
    if (!j.is_number())
        throw std::runtime_error("expected a number");
    // Checked after narrowing: 1e39 is a finite double but an infinite float.
    const auto v = static_cast<float>(j.get<double>());
    if (!std::isfinite(v))
        throw std::runtime_error("expected a finite number within the range of a float");
    return v;
}

std::vector<float> JsonFloats(const nlohmann::json& j, std::size_t count) {
    if (!j.is_array() || j.size() != count)
        throw std::runtime_error("expected an array of " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (const auto& v : j)
        out.push_back(JsonFloat(v));
    return out;
}
} // namespace detail

} // namespace NorvikEngine::Host
