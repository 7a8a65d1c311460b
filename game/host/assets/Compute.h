// Compute programs: a program holds named kernels; buffers, integer and float parameters are bound
// by name; a kernel is dispatched by thread groups. Every kernel has a CPU implementation
// registered under the same name (CpuKernelRegistry): the headless back end runs it, and a GPU
// back end is tested against it. A program asset is assets/shaders/<name>.compute.json:
//   {"kernels": {"<kernel>": {"source": "<file>.comp", "threadGroupSize": [16, 1, 1]}}}
// where the source is a GLSL compute shader used only by the GPU back end.
#pragma once

#include "host/assets/Mesh.h"
#include "host/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace NorvikEngine::Host {

/// A buffer a compute program reads or writes: `count` elements of `stride` bytes. The CPU copy
/// is authoritative until a GPU back end writes the device copy; GetData then reads it back.
class GraphicsBuffer {
public:
    /// Device-side storage a GPU back end attaches.
    struct DeviceStorage {
        virtual ~DeviceStorage() = default;
        /// Copies the device contents into `cpu` (same size).
        virtual void Download(std::span<std::byte> cpu) = 0;
    };

    GraphicsBuffer(BufferTarget target, std::size_t count, std::size_t stride);
    /// A mesh's vertex buffer: its bytes are the mesh's vertex array.
    explicit GraphicsBuffer(Mesh& mesh);
    ~GraphicsBuffer();

    BufferTarget target() const { return _target; }
    std::size_t count() const;
    std::size_t stride() const { return _stride; }
    std::size_t sizeBytes() const { return count() * _stride; }
    Mesh* mesh() const { return _mesh; }

    /// Copies `bytes` bytes from `data` at byte offset `offset` (std::out_of_range past the end).
    void SetData(const void* data, std::size_t bytes, std::size_t offset = 0);
    template <class T> void SetData(std::span<const T> items) { SetData(items.data(), items.size_bytes()); }
    template <class T> void SetData(const std::vector<T>& items) {
        SetData(items.data(), items.size() * sizeof(T));
    }
    /// Reads the current contents (downloading from the device when it is newer).
    void GetData(void* out, std::size_t bytes, std::size_t offset = 0);
    /// The CPU bytes for a CPU kernel to read and write (downloads first when the device is newer;
    /// marks the CPU copy as newer).
    std::span<std::byte> cpuBytes();
    /// Frees the storage; the buffer then has no elements.
    void Release();
    bool released() const { return _released; }

    // --- GPU back-end side ---
    std::unique_ptr<DeviceStorage> device;
    bool deviceNewer = false; ///< set by a GPU back end after a dispatch wrote the buffer
    /// Changes whenever the CPU copy changes, so a back end knows to upload.
    std::uint64_t cpuVersion() const { return _cpuVersion; }

private:
    void SyncFromDevice();
    BufferTarget _target;
    std::size_t _count;
    std::size_t _stride;
    std::vector<std::byte> _own;
    Mesh* _mesh = nullptr;
    std::uint64_t _cpuVersion = 1;
    bool _released = false;
};

class ComputeProgram;

/// What a CPU kernel sees: the program's bound buffers and parameters by name.
class KernelContext {
public:
    KernelContext(ComputeProgram& program, int kernel) : _program(program), _kernel(kernel) {}
    /// A bound buffer's bytes as elements of T (std::runtime_error naming it when unbound or the
    /// stride does not divide).
    template <class T> std::span<T> Buffer(std::string_view name) const {
        std::span<std::byte> b = Bytes(name);
        return {reinterpret_cast<T*>(b.data()), b.size() / sizeof(T)};
    }
    std::span<std::byte> Bytes(std::string_view name) const;
    int Int(std::string_view name) const;
    float Float(std::string_view name) const;
    std::span<const float> Floats(std::string_view name) const;

private:
    ComputeProgram& _program;
    int _kernel;
};

/// One CPU kernel: called once per thread with its global id (group × group size + local id);
/// like a GPU kernel it must check its own bounds. A kernel may instead give `runAll`, called
/// once per dispatch with the number of threads along each axis: it finds its bindings by name
/// once rather than in every thread, which on the CPU costs more than the work itself.
struct CpuKernel {
    std::string name;
    std::uint32_t threadGroupSize[3] = {1, 1, 1};
    std::function<void(const KernelContext&, std::uint32_t x, std::uint32_t y, std::uint32_t z)> run;
    std::function<void(const KernelContext&, std::uint32_t nx, std::uint32_t ny, std::uint32_t nz)> runAll;
};

class CpuKernelRegistry {
public:
    static void Register(CpuKernel kernel);
    static const CpuKernel* Find(std::string_view name);
};

class ComputeProgram {
public:
    struct KernelInfo {
        std::string name;
        std::string source; ///< GLSL file, relative to assets/shaders (GPU back end only)
        std::uint32_t threadGroupSize[3] = {1, 1, 1};
    };

    ComputeProgram(std::string name, std::vector<KernelInfo> kernels);
    /// Reads assets/shaders/<name>.compute.json (std::runtime_error naming the file).
    static std::shared_ptr<ComputeProgram> Load(const std::string& name);
    /// A private copy: same kernels, its own bindings and parameters.
    std::shared_ptr<ComputeProgram> Instantiate() const;

    const std::string& name() const { return _name; }
    const std::vector<KernelInfo>& kernels() const { return _kernels; }
    /// Index of the kernel with this name, or -1.
    int FindKernel(std::string_view kernel) const;
    bool HasKernel(std::string_view kernel) const { return FindKernel(kernel) >= 0; }

    /// Binds a buffer to a kernel's named slot (null unbinds). The buffer must outlive its use.
    void SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer);
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetFloats(std::string_view name, std::span<const float> values);
    void SetVector(std::string_view name, Vector4 value);
    /// Runs the kernel over groupsX × groupsY × groupsZ thread groups on the active back end.
    /// A bad kernel index or an unbound buffer the kernel needs is a std::runtime_error.
    void Dispatch(int kernel, std::uint32_t groupsX, std::uint32_t groupsY, std::uint32_t groupsZ);

    // --- read by back ends ---
    GraphicsBuffer* buffer(int kernel, std::string_view name) const;
    const std::map<std::string, GraphicsBuffer*, std::less<>>& buffers(int kernel) const;
    const std::map<std::string, int, std::less<>>& ints() const { return _ints; }
    const std::map<std::string, std::vector<float>, std::less<>>& floats() const { return _floats; }

private:
    std::string _name;
    std::vector<KernelInfo> _kernels;
    std::vector<std::map<std::string, GraphicsBuffer*, std::less<>>> _buffers; ///< per kernel
    std::map<std::string, int, std::less<>> _ints;
    std::map<std::string, std::vector<float>, std::less<>> _floats; ///< floats and vectors
};

class ComputeBackend {
public:
    virtual ~ComputeBackend() = default;
    virtual const char* name() const = 0;
    virtual void Dispatch(ComputeProgram& program, int kernel, std::uint32_t gx, std::uint32_t gy,
                          std::uint32_t gz) = 0;
};

/// Runs the CPU implementation registered under the kernel's name.
class CpuComputeBackend final : public ComputeBackend {
public:
    const char* name() const override { return "cpu"; }
    void Dispatch(ComputeProgram& program, int kernel, std::uint32_t gx, std::uint32_t gy,
                  std::uint32_t gz) override;
};

class ComputeSystem {
public:
    static ComputeBackend& backend(); ///< the CPU back end unless another was set
    static void SetBackend(std::unique_ptr<ComputeBackend> backend);
};

} // namespace NorvikEngine::Host
