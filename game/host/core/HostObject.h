// Identity and liveness shared by every scene object, so that lower layers (delayed calls, weak
// references) can tell whether an object still lives without knowing the scene graph.
#pragma once

#include <cstdint>
#include <memory>

namespace NorvikEngine::Host {

/// What nodes and components share: an instance id unique among live objects of the process
/// (positive, never reused) and a liveness token that weak references observe.
class HostObject {
public:
    HostObject();
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;
    virtual ~HostObject();

    std::int32_t GetInstanceID() const { return _instanceId; }
    /// True once Destroy() was called on it (or on an ancestor); it is removed at the end of the frame.
    bool IsDestroying() const { return _destroying; }
    /// Expires when the object is freed.
    std::weak_ptr<bool> lifeToken() const { return _alive; }

protected:
    friend class Node;
    friend class Lifecycle;
    std::int32_t _instanceId;
    bool _destroying = false;
    std::shared_ptr<bool> _alive; ///< *_alive is false once destroyed
};

/// A reference that reads as null once its target has been destroyed (or marked for destruction).
template <class T> class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* target) { *this = target; } // NOLINT: implicit like a pointer
    WeakRef& operator=(T* target) {
        _target = target;
        _token = target ? static_cast<const HostObject*>(target)->lifeToken() : std::weak_ptr<bool>();
        return *this;
    }
    T* get() const {
        auto t = _token.lock();
        if (!t || !*t || _target->IsDestroying())
            return nullptr;
        return _target;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* _target = nullptr;
    std::weak_ptr<bool> _token;
};

} // namespace NorvikEngine::Host
