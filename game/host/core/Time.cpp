// Frame time, time scale and delayed calls.
#include "host/core/Time.h"

#include "host/core/Failures.h"
#include "host/core/HostObject.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace NorvikEngine::Host {

namespace {
struct Delayed {
    int token;
    // On the scaled or the unscaled clock, as `unscaled` says.
    double due; ///< on the clock it was scheduled on, s
    bool unscaled;
    // An empty weak pointer looks the same as one whose owner is gone, so having an owner is
    // recorded separately.
    bool hasOwner;
    std::weak_ptr<bool> owner;
    std::function<void()> fn;
};

struct TimeState {
    float dt = 0.0f, unscaledDt = 0.0f, scale = 1.0f;
    // Sums in double: a float clock loses millisecond resolution after a few hours of play.
    double time = 0.0, unscaledTime = 0.0;
    std::int64_t frames = 0;
    int nextToken = 0;
    std::vector<Delayed> delayed;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
TimeState& T() {
    static TimeState t;
    return t;
}
} // namespace

float Time::deltaTime() {
    return T().dt;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDt;
}
float Time::timeScale() {
    return T().scale;
}
void Time::SetTimeScale(float scale) {
    T().scale = std::clamp(scale, 0.0f, 100.0f);
}
float Time::time() {
    return static_cast<float>(T().time);
}
float Time::unscaledTime() {
    return static_cast<float>(T().unscaledTime);
}
float Time::realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - T().start).count();
}
std::int64_t Time::frameCount() {
    return T().frames;
}

int Time::CallDelayed(std::function<void()> fn, float seconds, bool unscaled, const HostObject* owner) {
    Delayed d;
    // Incremented before use, so tokens start at 1.
    d.token = ++T().nextToken;
    d.unscaled = unscaled;
    // A negative delay counts as 0. At scaled time 10 a delay of 2 s is due at 12, which takes 4 s
    // of real time at scale 0.5.
    d.due = (unscaled ? T().unscaledTime : T().time) + std::max(0.0f, seconds);
    d.hasOwner = owner != nullptr;
    if (owner)
        d.owner = owner->lifeToken();
    d.fn = std::move(fn);
    T().delayed.push_back(std::move(d));
    return d.token;
}

void Time::Cancel(int token) {
    std::erase_if(T().delayed, [token](const Delayed& d) { return d.token == token; });
}

void Time::BeginFrame(float unscaledDt) {
    auto& t = T();
    // A negative frame time becomes 0, so neither clock runs backwards.
    t.unscaledDt = std::max(0.0f, unscaledDt);
    // The scale is read once here; a change made during the frame shows in deltaTime from the next
    // frame on.
    t.dt = t.unscaledDt * t.scale;
    t.time += t.dt;
    t.unscaledTime += t.unscaledDt;
    ++t.frames;
}

void Time::RunDelayedCalls() {
    auto& t = T();
    // Take the due calls out first: a call may schedule another (which then waits for its own time).
    std::vector<Delayed> due;
    for (auto it = t.delayed.begin(); it != t.delayed.end();) {
        double now = it->unscaled ? t.unscaledTime : t.time;
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = t.delayed.erase(it);
        } else {
            ++it;
        }
    }
    // Calls run in order of due time, not of scheduling; the stable sort keeps calls with equal
    // due times in the order they were scheduled.
    std::stable_sort(due.begin(), due.end(),
                     [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
    for (auto& d : due) {
        if (d.hasOwner) {
            // Checked right before each call rather than when collecting, so an owner destroyed by
            // an earlier call of the same batch is noticed.
            auto alive = d.owner.lock();
            if (!alive || !*alive)
                continue;
        }
        Failures::Guard("delayed call", d.fn);
    }
}

void Time::Reset() {
    auto& t = T();
    // Drops pending calls, takes a new start time and restarts the tokens at 1, so a token kept
    // from before could match a new call.
    t = TimeState{};
}

} // namespace NorvikEngine::Host
