// Small builders for the menu tests: widgets on fresh nodes of the test scene, and a pointer tap.
#pragma once

#include "norvik_fixtures/ShellTestSupport.h"

#include "host/components/UI.h"

#include <string>

namespace NorvikEngine::Shell::Testing {

class MenuTest : public ShellTest {
protected:
    /// A component on a new inactive node, so its fields can be set before it wakes.
    template <class T> T* Make(const std::string& name, Host::Node* parent = nullptr) {
        Host::Node* n = parent ? parent->CreateChild(name) : scene->CreateNode(name);
        n->SetActive(false);
        return n->AddComponent<T>();
    }
    Host::Button* MakeButton(const std::string& name, Host::Node* parent = nullptr) {
        auto* b = Make<Host::Button>(name, parent);
        b->node().SetActive(true);
        return b;
    }
    static void Wake(Host::Behaviour* b) { b->node().SetActive(true); }
    /// A full tap (down, up, click) as the event system delivers it.
    static void Tap(Host::Button* b) {
        Host::PointerEventData e;
        b->OnPointerDown(e);
        b->OnPointerUp(e);
        b->OnPointerClick(e);
    }
};

} // namespace NorvikEngine::Shell::Testing
