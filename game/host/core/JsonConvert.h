// Typed values from JSON, the one conversion every authored file goes through (scene settings,
// meshes, materials, terrains, compute programs, input timelines). Each failure is a
// std::runtime_error saying what was expected, for the caller to prefix with where it was read.
#pragma once

#include "host/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace NorvikEngine::Host {

/// Reads bool, integers (range-checked), float and double (finite within a float), std::string,
/// Vector2/3/4, Color ([r, g, b] or [r, g, b, a]), Quaternion ([x, y, z, w] or {"euler": [x, y, z]}
/// in degrees), enums (as integers) and std::vector of these.
template <class T> T FromJson(const nlohmann::json& j);

namespace detail {
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
float JsonFloat(const nlohmann::json& j);
std::vector<float> JsonFloats(const nlohmann::json& j, std::size_t count);
} // namespace detail

template <class T> T FromJson(const nlohmann::json& j) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean())
            throw std::runtime_error("expected true or false");
        return j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (!j.is_number_integer())
            throw std::runtime_error("expected an integer");
        return static_cast<T>(j.get<std::int64_t>());
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer())
            throw std::runtime_error("expected an integer");
        auto v = j.get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            throw std::runtime_error("integer out of range");
        return static_cast<T>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(detail::JsonFloat(j));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string())
            throw std::runtime_error("expected a string");
        return j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        auto f = detail::JsonFloats(j, 2);
        return {f[0], f[1]};
    } else if constexpr (std::is_same_v<T, Vector3>) {
        auto f = detail::JsonFloats(j, 3);
        return {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<T, Vector4>) {
        auto f = detail::JsonFloats(j, 4);
        return {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_array() && j.size() == 3) {
            auto f = detail::JsonFloats(j, 3);
            return {f[0], f[1], f[2], 1.0f};
        }
        auto f = detail::JsonFloats(j, 4);
        return {f[0], f[1], f[2], f[3]};
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        if (j.is_object() && j.contains("euler")) {
            auto f = detail::JsonFloats(j.at("euler"), 3);
            return Quaternion::Euler(f[0], f[1], f[2]);
        }
        auto f = detail::JsonFloats(j, 4);
        return Quaternion{f[0], f[1], f[2], f[3]}.normalized();
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array())
            throw std::runtime_error("expected an array");
        T out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            try {
                out.push_back(FromJson<typename T::value_type>(j[i]));
            } catch (const std::exception& e) {
                throw std::runtime_error("item " + std::to_string(i) + ": " + e.what());
            }
        }
        return out;
    } else {
        static_assert(sizeof(T) == 0, "no JSON conversion for this settings type");
    }
}

} // namespace NorvikEngine::Host
