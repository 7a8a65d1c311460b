// Graphics buffers, compute programs, the CPU kernel registry and the CPU back end.
#include "host/assets/Compute.h"

#include "host/core/ContentLimits.h"
#include "host/core/JsonConvert.h"
#include "host/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host {

// --- GraphicsBuffer ---

GraphicsBuffer::GraphicsBuffer(BufferTarget target, std::size_t count, std::size_t stride)
    : _target(target), _count(count), _stride(stride), _own(count * stride) {
    // A count of 0 is accepted and gives an empty buffer.
    if (stride == 0)
        throw std::invalid_argument("graphics buffer: stride must be positive");
}

// The count stays 0 here because count() asks the mesh each time, so the buffer follows a mesh
// whose vertex count changes. Only a pointer is kept, so the mesh must outlive the buffer.
GraphicsBuffer::GraphicsBuffer(Mesh& mesh)
    : _target(mesh.vertexBufferTarget), _count(0), _stride(sizeof(Vertex)), _mesh(&mesh) {}

GraphicsBuffer::~GraphicsBuffer() = default;

std::size_t GraphicsBuffer::count() const {
    // sizeBytes() is built on this, so after Release the size is 0 for mesh buffers too, and the
    // range checks turn away any access of one byte or more.
    if (_released)
        return 0;
    return _mesh ? _mesh->vertexCount() : _count;
}

// Brings the CPU copy up to date if a back end has flagged the device copy as newer. The CPU
// version is left alone, since both sides then hold the same bytes and nothing needs uploading; a
// mesh is still told that its vertices changed.
void GraphicsBuffer::SyncFromDevice() {
    if (deviceNewer && device) {
        device->Download(
            _mesh ? std::span<std::byte>(reinterpret_cast<std::byte*>(_mesh->vertices().data()), sizeBytes())
                  : std::span<std::byte>(_own));
        deviceNewer = false;
        if (_mesh)
            _mesh->MarkChanged();
    }
}

std::span<std::byte> GraphicsBuffer::cpuBytes() {
    SyncFromDevice();
    // Counts as a write on each call, even if the caller only reads, because writes through the
    // returned span cannot be noticed. Code that only reads should use GetData, which leaves the
    // version as it is.
    ++_cpuVersion;
    if (_mesh) {
        _mesh->MarkChanged();
        return {reinterpret_cast<std::byte*>(_mesh->vertices().data()), sizeBytes()};
    }
    return {_own.data(), sizeBytes()};
}

void GraphicsBuffer::SetData(const void* data, std::size_t bytes, std::size_t offset) {
    if (_released)
        throw std::logic_error("graphics buffer: SetData after Release");
    // Written as a subtraction so that a huge `bytes` cannot wrap the sum. With 64 bytes in the
    // buffer and offset 60, 8 bytes are refused because only 4 remain.
    if (offset > sizeBytes() || bytes > sizeBytes() - offset)
        throw std::out_of_range("graphics buffer: " + std::to_string(bytes) + " bytes at offset " +
                                std::to_string(offset) + " do not fit in " + std::to_string(sizeBytes()));
    deviceNewer = false; // the whole range we write is now newest on the CPU
    auto span = cpuBytes();
    // An empty vector or span may hand over a null pointer, which memcpy does not accept even for
    // zero bytes.
    if (bytes)
        std::memcpy(span.data() + offset, data, bytes);
}

void GraphicsBuffer::GetData(void* out, std::size_t bytes, std::size_t offset) {
    if (offset > sizeBytes() || bytes > sizeBytes() - offset)
        throw std::out_of_range("graphics buffer: reading " + std::to_string(bytes) + " bytes at offset " +
                                std::to_string(offset) + " from " + std::to_string(sizeBytes()));
    SyncFromDevice();
    // Reads the storage directly, since going through cpuBytes() would raise the version and make
    // a back end upload unchanged data.
    const std::byte* src = _mesh ? reinterpret_cast<const std::byte*>(_mesh->vertices().data()) : _own.data();
    if (bytes)
        std::memcpy(out, src + offset, bytes);
}

// Drops the buffer's own bytes and its device storage but leaves a mesh's vertices alone. Programs
// may keep the buffer bound, as ComputeProgram::buffer reports a released one as unbound.
void GraphicsBuffer::Release() {
    _released = true;
    _own.clear();
    _own.shrink_to_fit();
    device.reset();
    deviceNewer = false;
}

// --- KernelContext ---

std::span<std::byte> KernelContext::Bytes(std::string_view name) const {
    // Null covers both a name that was never bound and a buffer that has been released. A
    // successful lookup ends in cpuBytes(), so each call may download and marks the buffer as
    // changed; a kernel does best to fetch its buffers once, in `runAll`.
    GraphicsBuffer* b = _program.buffer(_kernel, name);
    if (!b)
        throw std::runtime_error("compute program '" + _program.name() + "', kernel '" +
                                 _program.kernels()[_kernel].name + "': buffer '" + std::string(name) +
                                 "' is not bound");
    return b->cpuBytes();
}

int KernelContext::Int(std::string_view name) const {
    auto it = _program.ints().find(name);
    if (it == _program.ints().end())
        throw std::runtime_error("compute program '" + _program.name() + "': integer '" + std::string(name) +
                                 "' is not set");
    return it->second;
}

float KernelContext::Float(std::string_view name) const {
    auto v = Floats(name);
    // For a parameter with several values this gives the first one, such as the x of a vector. An
    // empty list gives 0, while a name that was never set throws.
    return v.empty() ? 0.0f : v[0];
}

std::span<const float> KernelContext::Floats(std::string_view name) const {
    auto it = _program.floats().find(name);
    if (it == _program.floats().end())
        throw std::runtime_error("compute program '" + _program.name() + "': float '" + std::string(name) +
                                 "' is not set");
    // The span points into the program's own storage, so it must not be used after the parameter
    // is set again.
    return it->second;
}

// --- CPU kernel registry ---

namespace {
std::map<std::string, CpuKernel, std::less<>>& Kernels() {
    // Built on first use, so kernels can be registered from static initialisers in other source
    // files, whatever order those run in.
    static std::map<std::string, CpuKernel, std::less<>> k;
    return k;
}
} // namespace

void CpuKernelRegistry::Register(CpuKernel kernel) {
    // The name is copied first because the kernel is moved away on the next line. Registering a
    // name again replaces the earlier kernel.
    std::string name = kernel.name;
    Kernels()[name] = std::move(kernel);
}

const CpuKernel* CpuKernelRegistry::Find(std::string_view name) {
    auto it = Kernels().find(name);
    // The pointer stays good because map entries do not move and nothing removes them; registering
    // the name again changes the kernel it points to.
    return it == Kernels().end() ? nullptr : &it->second;
}

// --- ComputeProgram ---

ComputeProgram::ComputeProgram(std::string name, std::vector<KernelInfo> kernels)
    : _name(std::move(name)), _kernels(std::move(kernels)), _buffers(_kernels.size()) {}

std::shared_ptr<ComputeProgram> ComputeProgram::Load(const std::string& name) {
    std::string rel = name + ".compute.json";
    auto path = SafePath(Assets::root() / "shaders", rel);
    nlohmann::json j = ContentLimits::ParseJsonFile(path, "shaders/" + rel);
    if (!j.is_object() || !j.contains("kernels") || !j["kernels"].is_object())
        throw std::runtime_error("shaders/" + rel + ": expected {\"kernels\": {...}}");
    std::vector<KernelInfo> kernels;
    // The JSON object is walked in key order, not file order, so kernel indices follow the sorted
    // names. Get an index from FindKernel and do not count entries in the file.
    for (auto it = j["kernels"].begin(); it != j["kernels"].end(); ++it) {
        KernelInfo k;
        k.name = it.key();
        const auto& v = it.value();
        try {
            if (!v.is_object())
                throw std::runtime_error("expected an object");
            if (v.contains("source"))
                k.source = FromJson<std::string>(v["source"]);
            if (v.contains("threadGroupSize")) {
                auto g = FromJson<std::vector<std::uint32_t>>(v["threadGroupSize"]);
                if (g.size() != 3 || g[0] == 0 || g[1] == 0 || g[2] == 0)
                    throw std::runtime_error("threadGroupSize: expected three positive integers");
                for (int i = 0; i < 3; ++i)
                    k.threadGroupSize[i] = g[i];
            }
        } catch (const std::exception& e) {
            throw std::runtime_error("shaders/" + rel + ": kernel '" + k.name + "': " + e.what());
        }
        kernels.push_back(std::move(k));
    }
    return std::make_shared<ComputeProgram>(name, std::move(kernels));
}

std::shared_ptr<ComputeProgram> ComputeProgram::Instantiate() const {
    // Only the name and the kernels are passed on, so the copy starts with nothing bound and no
    // parameters set.
    return std::make_shared<ComputeProgram>(_name, _kernels);
}

int ComputeProgram::FindKernel(std::string_view kernel) const {
    for (std::size_t i = 0; i < _kernels.size(); ++i)
        if (_kernels[i].name == kernel)
            return static_cast<int>(i);
    return -1;
}

namespace {
// FindKernel gives -1 for an unknown name, and callers may pass that straight on. Cast to an
// unsigned index it would reach far outside the vector, so the methods that take an index check it
// here first.
void CheckKernel(const ComputeProgram& p, int kernel) {
    if (kernel < 0 || kernel >= static_cast<int>(p.kernels().size()))
        throw std::runtime_error("compute program '" + p.name() + "': no kernel with index " +
                                 std::to_string(kernel));
}
} // namespace

void ComputeProgram::SetBuffer(int kernel, std::string_view name, GraphicsBuffer* buffer) {
    CheckKernel(*this, kernel);
    // Buffers are bound per kernel, while integers and floats are shared by all kernels of the
    // program. Unbinding a name that is not bound does nothing.
    auto& map = _buffers[static_cast<std::size_t>(kernel)];
    if (buffer)
        map[std::string(name)] = buffer;
    else if (auto it = map.find(name); it != map.end())
        map.erase(it);
}

void ComputeProgram::SetInt(std::string_view name, int value) {
    _ints[std::string(name)] = value;
}
void ComputeProgram::SetFloat(std::string_view name, float value) {
    _floats[std::string(name)] = {value};
}
void ComputeProgram::SetFloats(std::string_view name, std::span<const float> values) {
    _floats[std::string(name)] = std::vector<float>(values.begin(), values.end());
}
void ComputeProgram::SetVector(std::string_view name, Vector4 v) {
    _floats[std::string(name)] = {v.x, v.y, v.z, v.w};
}

GraphicsBuffer* ComputeProgram::buffer(int kernel, std::string_view name) const {
    CheckKernel(*this, kernel);
    const auto& map = _buffers[static_cast<std::size_t>(kernel)];
    auto it = map.find(name);
    // The stored pointer is never null, because SetBuffer erases instead of storing null. It is
    // followed here, so a buffer must be unbound before it is destroyed.
    return it == map.end() || it->second->released() ? nullptr : it->second;
}

const std::map<std::string, GraphicsBuffer*, std::less<>>& ComputeProgram::buffers(int kernel) const {
    CheckKernel(*this, kernel);
    // Unlike buffer(), this returns the bindings as stored, so released buffers are still among
    // them.
    return _buffers[static_cast<std::size_t>(kernel)];
}

void ComputeProgram::Dispatch(int kernel, std::uint32_t gx, std::uint32_t gy, std::uint32_t gz) {
    // Checked before the back end is called, since the CPU one indexes the kernels without a check
    // of its own.
    CheckKernel(*this, kernel);
    ComputeSystem::backend().Dispatch(*this, kernel, gx, gy, gz);
}

// --- back ends ---

void CpuComputeBackend::Dispatch(ComputeProgram& program, int kernel, std::uint32_t gx, std::uint32_t gy,
                                 std::uint32_t gz) {
    const std::string& name = program.kernels()[static_cast<std::size_t>(kernel)].name;
    const CpuKernel* k = CpuKernelRegistry::Find(name);
    if (!k)
        throw std::runtime_error("compute program '" + program.name() + "': kernel '" + name +
                                 "' has no CPU implementation");
    KernelContext ctx(program, kernel);
    // The group size comes from the registered CPU kernel, not from the program's asset, so the
    // two must agree for both back ends to run the same number of threads.
    const std::uint32_t sx = k->threadGroupSize[0], sy = k->threadGroupSize[1], sz = k->threadGroupSize[2];
    // `runAll` is preferred when both functions are given. It receives thread counts, not group
    // counts: 4 groups of 16 arrive as 64.
    if (k->runAll) {
        k->runAll(ctx, gx * sx, gy * sy, gz * sz);
        return;
    }
    // Runs the threads one after another with x changing fastest. Two groups of 16 along x give
    // ids 0 to 31, and a group count of 0 on any axis runs nothing.
    for (std::uint32_t z = 0; z < gz * sz; ++z)
        for (std::uint32_t y = 0; y < gy * sy; ++y)
            for (std::uint32_t x = 0; x < gx * sx; ++x)
                k->run(ctx, x, y, z);
}

namespace {
std::unique_ptr<ComputeBackend>& Backend() {
    static std::unique_ptr<ComputeBackend> b = std::make_unique<CpuComputeBackend>();
    return b;
}
} // namespace

ComputeBackend& ComputeSystem::backend() {
    return *Backend();
}
void ComputeSystem::SetBackend(std::unique_ptr<ComputeBackend> backend) {
    // Null brings the CPU back end back, so backend() always has something to return. The previous
    // back end is destroyed here, and references obtained from backend() earlier must not be used
    // afterwards.
    Backend() = backend ? std::move(backend) : std::make_unique<CpuComputeBackend>();
}

} // namespace NorvikEngine::Host
