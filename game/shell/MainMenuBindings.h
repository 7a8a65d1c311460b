// Button bindings that the menu screens make when they are created and remove when they are
// destroyed. The buttons are held weakly: one destroyed first is simply skipped.
#pragma once

#include "host/components/UI.h"
#include "host/scene/Node.h"

#include <functional>
#include <vector>

namespace NorvikEngine::Shell {

class ClickBindings {
public:
    ClickBindings() = default;
    ClickBindings(const ClickBindings&) = delete;
    ClickBindings& operator=(const ClickBindings&) = delete;
    ~ClickBindings() { Clear(); }

    /// Binds `button`'s click to `fn` (nothing for an empty button).
    void Bind(Host::Button* button, std::function<void()> fn) {
        if (button)
            _bindings.push_back({button, button->onClick.AddListener(std::move(fn))});
    }
    /// Removes every binding whose button is still alive.
    void Clear() {
        for (auto& b : _bindings)
            if (Host::Button* button = b.button.get())
                button->onClick.RemoveListener(b.token);
        _bindings.clear();
    }

private:
    struct Binding {
        Host::WeakRef<Host::Button> button;
        int token;
    };
    std::vector<Binding> _bindings;
};

} // namespace NorvikEngine::Shell
