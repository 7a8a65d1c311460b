// Radian: an angle held in radians (one float). Keeps angle-taking interfaces explicit about units.
#pragma once

namespace NorvikEngine {

// Wraps one float so that angles add, subtract and compare only with other angles, while scaling
// takes a plain number. The arithmetic works directly on the stored radians; degrees appear only
// as a conversion on reading. Nothing folds a result into one turn, so sums can grow past 2π and
// an angle compares unequal to the same direction one turn later.
class Radian {
public:
    constexpr Radian() = default;
    // Explicit, so a bare number, which might be in degrees, does not become an angle unnoticed.
    explicit constexpr Radian(float r) : mRad(r) {}

    /// Angle, rad.
    constexpr float valueRadians() const { return mRad; }
    /// Angle, degrees.
    constexpr float valueDegrees() const { return mRad * (180.0f / 3.14159265358979323846f); }

    constexpr Radian operator+(Radian r) const { return Radian(mRad + r.mRad); }
    constexpr Radian operator-(Radian r) const { return Radian(mRad - r.mRad); }
    constexpr Radian operator-() const { return Radian(-mRad); }
    constexpr Radian operator*(float s) const { return Radian(mRad * s); }
    constexpr Radian operator/(float s) const { return Radian(mRad / s); }
    constexpr Radian& operator+=(Radian r) {
        mRad += r.mRad;
        return *this;
    }
    constexpr Radian& operator-=(Radian r) {
        mRad -= r.mRad;
        return *this;
    }
    constexpr bool operator==(Radian r) const { return mRad == r.mRad; }
    constexpr bool operator!=(Radian r) const { return mRad != r.mRad; }
    constexpr bool operator<(Radian r) const { return mRad < r.mRad; }
    constexpr bool operator>(Radian r) const { return mRad > r.mRad; }
    constexpr bool operator<=(Radian r) const { return mRad <= r.mRad; }
    constexpr bool operator>=(Radian r) const { return mRad >= r.mRad; }

private:
    float mRad = 0.0f; ///< angle, rad
};

static_assert(sizeof(Radian) == 4);

} // namespace NorvikEngine
