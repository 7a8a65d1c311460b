// Budgets for authored content: what a scene, prefab or terrain may ask for before it would
// exhaust the stack, memory or minutes. Content past a budget is refused with a message naming it.
#pragma once

#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace NorvikEngine::Host::ContentLimits {

/// JSON nesting (arrays and objects); copying and walking a document recurses once per level.
constexpr int kMaxJsonDepth = 200;
/// Scene nodes below a scene root, prefab instances included.
constexpr int kMaxNodeDepth = 64;
/// Nodes one scene file (or one prefab instance) may build; the shipped scenes use under 100.
constexpr std::size_t kMaxNodes = 20000;
/// Height-map samples per side (4097² samples are 64 MB of heights).
constexpr int kMaxTerrainResolution = 4097;

/// Parses JSON, refusing documents nested deeper than kMaxJsonDepth. Every failure is a
/// parse_error (numbers out of range included), or a discarded value when `allowExceptions` is
/// false.
template <class It> nlohmann::json ParseJson(It first, It last, bool allowExceptions = true) {
    auto depthGuard = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxJsonDepth)
            throw nlohmann::json::parse_error::create(
                101, 0, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels", nullptr);
        return true;
    };
    try {
        return nlohmann::json::parse(first, last, depthGuard, true);
    } catch (const nlohmann::json::parse_error&) {
        if (allowExceptions)
            throw;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("1e400") is an out_of_range, not a parse error.
        if (allowExceptions)
            throw nlohmann::json::parse_error::create(101, 0, e.what(), nullptr);
    }
    return nlohmann::json(nlohmann::json::value_t::discarded);
}
inline nlohmann::json ParseJson(const std::string& text, bool allowExceptions = true) {
    return ParseJson(text.begin(), text.end(), allowExceptions);
}

/// Reads and parses a JSON file within the budgets. A file that is no JSON is a
/// std::runtime_error "<shown>: not valid JSON: ..."; a missing one a ResourceError.
inline nlohmann::json ParseJsonFile(const std::filesystem::path& path, const std::string& shown) {
    auto bytes = ReadFileBytes(path);
    try {
        return ParseJson(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(shown + ": not valid JSON: " + e.what());
    }
}

} // namespace NorvikEngine::Host::ContentLimits
