// spline: a cubic Hermite curve through 2-D points with Catmull–Rom style tangents. The engine holds
// its torque curve in one (x = rpm, y = N·m); points are spaced evenly in the curve parameter
// regardless of x, so a y-of-x lookup finds its segment first and then evaluates it.
#pragma once

#include <vector>

namespace NorvikEngine {

template <int dims, typename T> struct Vector;

/// Two floats x, y.
template <> struct Vector<2, float> {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector() = default;
    constexpr Vector(float fx, float fy) : x(fx), y(fy) {}
    constexpr Vector operator+(const Vector& r) const { return {x + r.x, y + r.y}; }
    constexpr Vector operator-(const Vector& r) const { return {x - r.x, y - r.y}; }
    constexpr Vector operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector& r) const { return x == r.x && y == r.y; }
    constexpr bool operator!=(const Vector& r) const { return !(*this == r); }
};

static_assert(sizeof(Vector<2, float>) == 8);

class spline {
public:
    using Point = Vector<2, float>;

    spline();

    void AddPoint(const Point& p);
    /// Throws std::out_of_range for an index past the end.
    void UpdatePoint(unsigned short index, const Point& p);
    /// Throws std::out_of_range for an index past the end.
    const Point& GetPoint(unsigned short index) const;
    unsigned short GetNumPoints() const { return static_cast<unsigned short>(mPoints.size()); }
    const std::vector<Point>& GetTangents() const { return mTangents; }
    void Clear();
    void RecalcTangents();

    /// Position along the whole curve, t in [0, 1] (clamped). An empty spline gives (0, 0).
    Point Interpolate(float t) const;
    /// Position on segment `index` at local t; the last point for the last index. Throws
    /// std::out_of_range for an index past the end.
    Point Interpolate(unsigned int index, float t) const;

private:
    std::vector<Point> mPoints;
    std::vector<Point> mTangents; ///< one per point
    /// Hermite basis: (t³, t², t, 1)·mCoeffs gives the weights of P_i, P_i+1, T_i, T_i+1.
    float mCoeffs[4][4];
};

} // namespace NorvikEngine
