/*
 * Gives the component hooks empty defaults; OnDestroy instead makes the owning object, if there is
 * one, forget this component.
 */
#include "bridge/FComponent.h"

#include "bridge/FObject.h"

namespace NorvikEngine::Bridge {

FComponent::Action FComponent::OnConstruct(NativeCollection&) {
    return {};
}
void FComponent::OnInit(FObject*) {}
void FComponent::OnDestroy() {
    if (owner_ != nullptr)
        owner_->ForgetComponent(this);
}
void FComponent::OnTick(float) {}
void FComponent::OnLateTick(float) {}

} // namespace NorvikEngine::Bridge
