#include "app/FramePlan.h"

#include <algorithm>

namespace App {

void MarkSharedReaches(const std::vector<ContactReach>& reaches, std::vector<int32_t>& order,
                       std::vector<uint8_t>& shared) {
    shared.assign(reaches.size(), 0);
    order.clear();
    for (size_t i = 0; i < reaches.size(); ++i) {
        if (reaches[i].takesPart) {
            order.push_back(static_cast<int32_t>(i));
        }
    }
    // Sorted by the low x face, a box can only touch the boxes after it whose low face is not
    // beyond its high face; ties keep index order, though the marks do not depend on it.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const float ax = reaches[static_cast<size_t>(a)].min.x;
        const float bx = reaches[static_cast<size_t>(b)].min.x;
        return ax < bx || (ax == bx && a < b);
    });
    for (size_t k = 0; k < order.size(); ++k) {
        const ContactReach& a = reaches[static_cast<size_t>(order[k])];
        for (size_t m = k + 1; m < order.size(); ++m) {
            const ContactReach& b = reaches[static_cast<size_t>(order[m])];
            if (b.min.x > a.max.x) {
                break;
            }
            if (a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z) {
                shared[static_cast<size_t>(order[k])] = 1;
                shared[static_cast<size_t>(order[m])] = 1;
            }
        }
    }
}

} // namespace App
