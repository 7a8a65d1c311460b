#include "bridge/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Bridge {

int FramePacer::WorldFramesFor(float realSeconds) {
    if (!(realSeconds > kOnTimeFrame)) { // also NaN: one frame, nothing owed
        lag_ = 0.0f;
        return 1;
    }
    lag_ += realSeconds;
    const int frames = std::clamp(static_cast<int>(std::floor(lag_ / kWorldFrame)), 1, kMaxWorldFrames);
    // What the cap cannot pay back is dropped: the game slows down instead of spiralling.
    lag_ = std::clamp(lag_ - static_cast<float>(frames) * kWorldFrame, 0.0f, kWorldFrame);
    return frames;
}

} // namespace NorvikEngine::Bridge
