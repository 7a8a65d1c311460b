// Instance ids and liveness tokens.
#include "host/core/HostObject.h"

#include <atomic>

namespace NorvikEngine::Host {

namespace {
std::atomic<std::int32_t> nextInstanceId{1};
}

HostObject::HostObject() : _instanceId(nextInstanceId.fetch_add(1)), _alive(std::make_shared<bool>(true)) {}

HostObject::~HostObject() {
    *_alive = false;
}

} // namespace NorvikEngine::Host
