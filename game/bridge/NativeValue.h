// NativeValue<T>: one record or value in a heap cell whose address never changes while the cell
// lives. Used for one-shot request records (built, sent, dropped) and for the exchange slots whose
// addresses components put into their set-up records, so the engine can read and write them every
// frame without the game side copying anything.
#pragma once

#include <cstdint>
#include <memory>

namespace NorvikEngine::Bridge {

template <class T> class NativeValue {
public:
    NativeValue() : cell_(std::make_unique<T>()), ptr_(cell_.get()) {}
    explicit NativeValue(const T& value) : cell_(std::make_unique<T>(value)), ptr_(cell_.get()) {}

    // Moving a NativeValue moves the owner, not the cell: the address the engine holds stays valid.
    NativeValue(NativeValue&&) noexcept = default;
    NativeValue& operator=(NativeValue&&) noexcept = default;
    NativeValue(const NativeValue&) = delete;
    NativeValue& operator=(const NativeValue&) = delete;

    T& Value() { return *cell_; }
    const T& Value() const { return *cell_; }

    T* GetUnsafePtr() const { return ptr_; }
    std::intptr_t GetPtr() const { return reinterpret_cast<std::intptr_t>(ptr_); }

    // Forgets the address; the storage itself goes with the cell. The engine must no longer hold it.
    void Dispose() { ptr_ = nullptr; }

private:
    std::unique_ptr<T> cell_;
    T* ptr_;
};

} // namespace NorvikEngine::Bridge
