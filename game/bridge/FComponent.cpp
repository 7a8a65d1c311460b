#include "bridge/FComponent.h"

namespace NorvikEngine::Bridge {

FComponent::Action FComponent::OnConstruct(NativeCollection&) {
    return {};
}
void FComponent::OnInit(FObject*) {}
void FComponent::OnTick(float) {}
void FComponent::OnLateTick(float) {}

} // namespace NorvikEngine::Bridge
