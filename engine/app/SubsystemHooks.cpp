#include "app/SubsystemHooks.h"

#include <utility>

namespace App {
namespace {

// Constant-initialised before any static initialiser runs, so a registration from another
// translation unit can never be overwritten by this file's own initialisation.
StepEndFn stepEnd = nullptr;
DisposeFn dispose = nullptr;
PlaceObjectFn placeObject = nullptr;
CheckObjectFn checkObject = nullptr;

} // namespace

StepEndFn SetStepEndHook(StepEndFn fn) {
    return std::exchange(stepEnd, fn);
}

DisposeFn SetDisposeHook(DisposeFn fn) {
    return std::exchange(dispose, fn);
}

PlaceObjectFn SetPlaceObjectHook(PlaceObjectFn fn) {
    return std::exchange(placeObject, fn);
}

CheckObjectFn SetCheckObjectHook(CheckObjectFn fn) {
    return std::exchange(checkObject, fn);
}

void RunStepEndHook() {
    if (stepEnd) {
        stepEnd();
    }
}

void RunDisposeHook() {
    if (dispose) {
        dispose();
    }
}

void RunPlaceObjectHook(Object& object, NorvikEngine::float3 position, NorvikEngine::Quaternion rotation) {
    if (placeObject) {
        placeObject(object, position, rotation);
    }
}

void RunCheckObjectHook(const Object& object, uint64_t step) {
    if (checkObject) {
        checkObject(object, step);
    }
}

} // namespace App
