// A fixed-capacity history of floats for the per-step state of a component: newest at the front,
// oldest dropped at the back, with exact running sums so that threshold tests on its means rarely
// need to sum it again. No allocation, so a physics step may keep it.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace NorvikEngine {

/// Double-ended queue of at most Capacity floats in a fixed buffer: push at the front (newest),
/// drop at the back (oldest). Never allocates, so the step can keep its histories in it.
///
/// It also keeps exact running sums, in fixed point, of the whole queue and of its newest Recent
/// entries, so that TestMeans can tell how those two means compare with thresholds without
/// summing the queue again; only when a mean lies too close to a threshold for the float sum's
/// rounding to be ruled out does the caller fall back to the float means.
template <size_t Capacity, size_t Recent = 0> class FixedHistory {
public:
    void PushFront(float v) {
        if (count == Capacity) {
            Forget(values[(head + Capacity - 1) % Capacity], count <= Recent);
        }
        head = (head + Capacity - 1) % Capacity;
        values[head] = v;
        if (count < Capacity) {
            ++count;
        }
        Remember(v);
        if (count > Recent) {
            // The entry that was the Recent-th newest leaves the recent part.
            const Fixed leaving = ToFixed(values[(head + Recent) % Capacity]);
            recent.sum -= leaving.value;
            recent.absSum -= leaving.absValue;
            recent.wide -= leaving.wide;
        }
    }
    void PopBack() {
        if (count > 0) {
            Forget(values[(head + count - 1) % Capacity], count <= Recent);
            --count;
        }
    }
    size_t Size() const { return count; }
    /// i = 0 is the newest entry.
    float operator[](size_t i) const { return values[(head + i) % Capacity]; }
    /// Mean of the newest min(n, Size()) entries, summed newest first; 0 when empty.
    float MeanOfNewest(size_t n) const {
        const size_t m = n < count ? n : count;
        if (m == 0) {
            return 0.0f;
        }
        float sum = 0.0f;
        for (size_t i = 0; i < m; ++i) {
            sum += (*this)[i];
        }
        return sum / static_cast<float>(m);
    }
    /// MeanOfNewest(n) and MeanOfNewest(Size()) from one pass: the shorter sum is the first part
    /// of the longer one, added in the same order, so both keep their bits. The buffer is walked
    /// as its two contiguous runs (head to end, then start) rather than index by index.
    void MeansOfNewestAndAll(size_t n, float& meanNewest, float& meanAll) const {
        const size_t m = n < count ? n : count;
        float sum = 0.0f;
        float sumNewest = 0.0f;
        size_t i = 0;
        const size_t firstRun = count < Capacity - head ? count : Capacity - head;
        for (; i < firstRun; ++i) {
            if (i == m) {
                sumNewest = sum;
            }
            sum += values[head + i];
        }
        for (; i < count; ++i) {
            if (i == m) {
                sumNewest = sum;
            }
            sum += values[i - firstRun];
        }
        if (m == count) {
            sumNewest = sum;
        }
        meanNewest = m == 0 ? 0.0f : sumNewest / static_cast<float>(m);
        meanAll = count == 0 ? 0.0f : sum / static_cast<float>(count);
    }
    /// For the two means of MeansOfNewestAndAll(Recent, ...): sets anyAbove when either is
    /// greater than `above` and clears allBelow when either is not less than `below`, exactly as
    /// comparing the float means would; returns false, changing neither, when the running sums
    /// cannot settle a comparison (a mean within rounding reach of a threshold, or an entry that
    /// is not finite or too large for the fixed point).
    bool TestMeans(float above, float below, bool& anyAbove, bool& allBelow) const {
        bool anyAboveHere = false;
        bool allBelowHere = true;
        if (!Test(recent, count < Recent ? count : Recent, above, below, anyAboveHere, allBelowHere) ||
            !Test(all, count, above, below, anyAboveHere, allBelowHere)) {
            return false;
        }
        anyAbove = anyAbove || anyAboveHere;
        allBelow = allBelow && allBelowHere;
        return true;
    }
    void Clear() {
        count = 0;
        all = Sums{};
        recent = Sums{};
    }

private:
    // Entries as integers of 2^-40; up to 2^4 in magnitude, so the sums of Capacity of them stay
    // far inside 64 bits. Truncation is off by less than one unit per entry.
    static constexpr int kFractionBits = 40;
    static constexpr double kScale = static_cast<double>(int64_t{1} << kFractionBits);
    static constexpr float kLargest = 16.0f;
    struct Fixed {
        int64_t value = 0;
        int64_t absValue = 0;
        int32_t wide = 0; ///< 1 for an entry the fixed point cannot hold
    };
    struct Sums {
        int64_t sum = 0;
        int64_t absSum = 0;
        int32_t wide = 0;
    };
    static Fixed ToFixed(float v) {
        if (!(v >= -kLargest && v <= kLargest)) {
            return Fixed{0, 0, 1};
        }
        const auto q = static_cast<int64_t>(static_cast<double>(v) * kScale);
        return Fixed{q, q < 0 ? -q : q, 0};
    }
    void Remember(float v) {
        const Fixed f = ToFixed(v);
        for (Sums* s : {&all, &recent}) {
            s->sum += f.value;
            s->absSum += f.absValue;
            s->wide += f.wide;
        }
    }
    void Forget(float v, bool inRecent) {
        const Fixed f = ToFixed(v);
        all.sum -= f.value;
        all.absSum -= f.absValue;
        all.wide -= f.wide;
        if (inRecent) {
            recent.sum -= f.value;
            recent.absSum -= f.absValue;
            recent.wide -= f.wide;
        }
    }
    // The float mean of n entries differs from their exact mean by at most
    // (n - 1) u sum|x| / n (the newest-first sum) plus u |mean| (the division), u = 2^-24; the
    // fixed-point sums are within n 2^-40 of the exact ones. The margin doubles all of that.
    static bool Test(const Sums& s, size_t n, float above, float below, bool& anyAbove, bool& allBelow) {
        if (n == 0) {
            anyAbove = anyAbove || 0.0f > above;
            allBelow = allBelow && 0.0f < below;
            return true;
        }
        if (s.wide != 0) {
            return false;
        }
        const double unit = 1.0 / kScale;
        const double u = 1.0 / static_cast<double>(1 << 24);
        const double count = static_cast<double>(n);
        const double mean = static_cast<double>(s.sum) * unit / count;
        const double absMean = static_cast<double>(s.absSum) * unit / count + unit;
        const double margin = 2.0 * (count * u * absMean + u * (std::fabs(mean) + unit) + unit);
        const auto a = static_cast<double>(above);
        const auto b = static_cast<double>(below);
        if (mean - margin > a) {
            anyAbove = true;
        } else if (!(mean + margin <= a)) {
            return false;
        }
        if (mean - margin >= b) {
            allBelow = false;
        } else if (!(mean + margin < b)) {
            return false;
        }
        return true;
    }

    std::array<float, Capacity> values{};
    size_t head = 0;
    size_t count = 0;
    Sums all;
    Sums recent;
};

} // namespace NorvikEngine
