// Tolerance helpers shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include "math/Matrix3.h"
#include "math/Quaternion.h"
#include "math/float3.h"

namespace NorvikEngine::test {

// Compares component by component with an absolute tolerance, so tol = 0 demands equal values. The
// condition is written as "difference <= tol", which a NaN in either argument fails, and the
// failure text prints both vectors in full.
inline ::testing::AssertionResult Near(const float3& a, const float3& b, float tol = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

/// Same rotation: q and −q are equal as rotations.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-5f) {
    if (Near(a, b, tol) || Near(a, -b, tol)) {
        return ::testing::AssertionSuccess();
    }
    // Reached after both signs have failed, so this call fails again and supplies the message,
    // which shows b as passed in and not −b.
    return Near(a, b, tol);
}

inline ::testing::AssertionResult Near(const Matrix3& a, const Matrix3& b, float tol = 1e-5f) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The negated <= makes a NaN difference count as a mismatch; a plain > would let it
            // through. The scan goes row by row and reports just the first bad element.
            if (!(std::fabs(a[r][c] - b[r][c]) <= tol)) {
                return ::testing::AssertionFailure()
                       << "element [" << r << "][" << c << "]: " << a[r][c] << " vs " << b[r][c];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace NorvikEngine::test
