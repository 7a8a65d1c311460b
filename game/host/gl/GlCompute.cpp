/*
 * Runs compute programs on GL and keeps graphics buffers in step between their CPU copy and GL
 * storage. A dispatch looks up or compiles the kernel, passes each buffer it uses through
 * SyncToDevice, sets the parameters the kernel has, runs it and then marks those buffers as newer
 * on the device. That mark and the recorded version numbers decide the direction of the next copy.
 * SyncToDevice must therefore run before GL reads a buffer, and the mark must follow the dispatch.
 */
#include "host/gl/GlCompute.h"

#include <stdexcept>
#include <vector>

namespace NorvikEngine::Host::Gl {

// GL fixes the size of this storage at creation, so a resize means a new object. The dynamic flag
// is needed because SyncToDevice later writes through glNamedBufferSubData, which GL refuses
// without it.
GlBufferStorage::GlBufferStorage(std::size_t bytes)
    : buffer_(CreateBuffer(bytes, nullptr, GL_DYNAMIC_STORAGE_BIT)), bytes_(bytes) {}

void GlBufferStorage::Download(std::span<std::byte> cpu) {
    const std::size_t n = std::min(cpu.size(), bytes_);
    if (n > 0) {
        // The barrier after each dispatch already covers GL_BUFFER_UPDATE_BARRIER_BIT.
        glGetNamedBufferSubData(buffer_.Get(), 0, static_cast<GLsizeiptr>(n), cpu.data());
    }
}

GlBufferStorage& SyncToDevice(GraphicsBuffer& buffer) {
    auto* storage = dynamic_cast<GlBufferStorage*>(buffer.device.get());
    const std::size_t bytes = buffer.sizeBytes();
    if (storage == nullptr || storage->Bytes() != bytes) {
        if (storage != nullptr && buffer.deviceNewer) {
            // Keep what the GPU wrote before the storage is replaced.
            std::vector<std::byte> keep(bytes);
            buffer.GetData(keep.data(), keep.size());
        }
        // Replacing the storage frees the old GL buffer, so a buffer name taken from an earlier
        // call must not be kept. Clearing the flag lets the version test below fill the new
        // storage.
        buffer.device = std::make_unique<GlBufferStorage>(bytes);
        buffer.deviceNewer = false;
        storage = static_cast<GlBufferStorage*>(buffer.device.get());
    }
    // A mesh edited through its own vertex array (not through the buffer) changes only the mesh's
    // version; either change means the CPU copy is newer.
    const std::uint64_t meshVersion = buffer.mesh() != nullptr ? buffer.mesh()->version() : 0;
    // While the device copy is newer nothing is uploaded, since that would overwrite the kernel's
    // results with older CPU data.
    if (!buffer.deviceNewer &&
        (storage->uploadedVersion != buffer.cpuVersion() || storage->uploadedMeshVersion != meshVersion)) {
        std::vector<std::byte> data(bytes);
        if (bytes > 0) {
            buffer.GetData(data.data(), bytes);
            glNamedBufferSubData(storage->Get(), 0, static_cast<GLsizeiptr>(bytes), data.data());
        }
        // Versions are recorded for an empty buffer too, so it is not looked at again until
        // something changes.
        storage->uploadedVersion = buffer.cpuVersion();
        storage->uploadedMeshVersion = meshVersion;
    }
    return *storage;
}

GlKernel& GlComputeBackend::KernelFor(const ComputeProgram::KernelInfo& info) {
    const std::string source = info.source.empty() ? info.name + ".comp" : info.source;
    auto it = kernels_.find(source);
    if (it == kernels_.end()) {
        auto kernel = std::make_unique<GlKernel>(info.name, LoadShaderSource(source));
        auto size = kernel->GroupSize();
        // A mismatch would make callers compute the wrong number of groups. The check runs before
        // the kernel is stored, so a rejected one is compiled and rejected again on the next
        // request.
        for (int i = 0; i < 3; ++i) {
            if (static_cast<std::uint32_t>(size[static_cast<std::size_t>(i)]) != info.threadGroupSize[i]) {
                throw std::runtime_error("kernel '" + info.name +
                                         "': the GLSL work-group size differs from "
                                         "threadGroupSize in its program file");
            }
        }
        it = kernels_.emplace(source, std::move(kernel)).first;
    }
    return *it->second;
}

void GlComputeBackend::Dispatch(ComputeProgram& program, int kernel, std::uint32_t gx, std::uint32_t gy,
                                std::uint32_t gz) {
    if (kernel < 0 || static_cast<std::size_t>(kernel) >= program.kernels().size()) {
        throw std::runtime_error("program '" + program.name() + "': no kernel with index " +
                                 std::to_string(kernel));
    }
    GlKernel& k = KernelFor(program.kernels()[static_cast<std::size_t>(kernel)]);
    std::vector<GraphicsBuffer*> bound;
    for (const auto& [slot, buffer] : program.buffers(kernel)) {
        // SetBuffer throws on an unknown block, so buffers that this kernel does not declare are
        // passed over here.
        if (buffer == nullptr || !k.HasBuffer(slot)) {
            continue;
        }
        k.SetBuffer(slot, SyncToDevice(*buffer).Get());
        bound.push_back(buffer);
    }
    // Parameters belong to the program, not the kernel; a kernel that does not use one (the GLSL
    // compiler dropped it) simply ignores it.
    for (const auto& [param, value] : program.ints()) {
        if (k.HasParameter(param)) {
            k.SetInt(param, value);
        }
    }
    for (const auto& [param, values] : program.floats()) {
        if (k.HasParameter(param)) {
            k.SetFloats(param, values);
        }
    }
    k.Dispatch(gx, gy, gz);
    // Every bound buffer is marked, even one the shader only reads, because nothing here records
    // which blocks are written.
    for (GraphicsBuffer* b : bound) {
        b->deviceNewer = true;
    }
}

} // namespace NorvikEngine::Host::Gl
