/*
 * Evaluates a smooth curve through its points, one cubic piece between neighbours. Adding or
 * updating a point rebuilds the tangent array, and evaluation reads points and tangents side by
 * side at the same index. The one-parameter overload maps t to a segment and a local parameter,
 * then hands both to the segment overload, which does the blending.
 */
#include "math/Spline.h"

#include <stdexcept>
#include <string>

namespace NorvikEngine {

spline::spline()
    : mCoeffs{{2.0f, -2.0f, 1.0f, 1.0f},
              {-3.0f, 3.0f, -2.0f, -1.0f},
              {0.0f, 0.0f, 1.0f, 0.0f},
              {1.0f, 0.0f, 0.0f, 0.0f}} {}

void spline::AddPoint(const Point& p) {
    mPoints.push_back(p);
    // A new last point changes the former last one's tangent too, and may close the curve.
    RecalcTangents();
}

void spline::UpdatePoint(unsigned short index, const Point& p) {
    if (index >= mPoints.size()) {
        throw std::out_of_range("spline point " + std::to_string(index) + " out of range (" +
                                std::to_string(mPoints.size()) + " points)");
    }
    mPoints[index] = p;
    RecalcTangents();
}

const spline::Point& spline::GetPoint(unsigned short index) const {
    if (index >= mPoints.size()) {
        throw std::out_of_range("spline point " + std::to_string(index) + " out of range (" +
                                std::to_string(mPoints.size()) + " points)");
    }
    return mPoints[index];
}

void spline::Clear() {
    mPoints.clear();
    // RecalcTangents leaves the array alone below two points, so old tangents would otherwise
    // remain.
    mTangents.clear();
}

void spline::RecalcTangents() {
    const size_t n = mPoints.size();
    if (n < 2) {
        return;
    }
    // A curve whose ends coincide is closed: its end tangents look across the seam so it joins
    // smoothly.
    const bool closed = mPoints[0].x == mPoints[n - 1].x && mPoints[0].y == mPoints[n - 1].y;
    mTangents.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (i == 0) {
            // On a closed curve the last point repeats the first, so the neighbour across the seam
            // is n - 2: with four points, half of P1 - P2.
            mTangents[i] = closed ? (mPoints[1] - mPoints[n - 2]) * 0.5f : (mPoints[1] - mPoints[0]) * 0.5f;
        } else if (i == n - 1) {
            mTangents[i] = closed ? mTangents[0] : (mPoints[i] - mPoints[i - 1]) * 0.5f;
        } else {
            mTangents[i] = (mPoints[i + 1] - mPoints[i - 1]) * 0.5f;
        }
    }
}

spline::Point spline::Interpolate(float t) const {
    if (mPoints.empty()) {
        return {};
    }
    // Clamping keeps the segment index inside the point array (and turns NaN into 0).
    if (!(t >= 0.0f)) {
        t = 0.0f;
    } else if (t > 1.0f) {
        t = 1.0f;
    }
    // Five points and t = 0.6 give 2.4: segment 2, local 0.4. At t = 1 the index is 4, the last
    // point.
    const float fSeg = static_cast<float>(mPoints.size() - 1) * t;
    const unsigned int seg = static_cast<unsigned int>(fSeg);
    return Interpolate(seg, fSeg - static_cast<float>(seg));
}

spline::Point spline::Interpolate(unsigned int index, float t) const {
    if (index >= mPoints.size()) {
        throw std::out_of_range("spline segment " + std::to_string(index) + " out of range (" +
                                std::to_string(mPoints.size()) + " points)");
    }
    // No segment starts at the last point. This also covers a single point, which has no tangents
    // to read.
    if (index + 1 == mPoints.size()) {
        return mPoints[index];
    }
    if (t == 0.0f) {
        return mPoints[index];
    }
    if (t == 1.0f) {
        return mPoints[index + 1];
    }
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float powers[4] = {t3, t2, t, 1.0f};
    float h[4];
    // At t = 0.5 the weights are 0.5, 0.5, 0.125 and -0.125, so equal tangents cancel at the
    // midpoint.
    for (int j = 0; j < 4; ++j) {
        h[j] = powers[0] * mCoeffs[0][j] + powers[1] * mCoeffs[1][j] + powers[2] * mCoeffs[2][j] +
               powers[3] * mCoeffs[3][j];
    }
    const Point& p1 = mPoints[index];
    const Point& p2 = mPoints[index + 1];
    const Point& t1 = mTangents[index];
    const Point& t2v = mTangents[index + 1];
    return {h[0] * p1.x + h[1] * p2.x + h[2] * t1.x + h[3] * t2v.x,
            h[0] * p1.y + h[1] * p2.y + h[2] * t1.y + h[3] * t2v.y};
}

} // namespace NorvikEngine
