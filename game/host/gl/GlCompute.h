// The GL compute back end of the host's compute interface: each kernel's GLSL source
// (assets/shaders/<source>) becomes a GL compute program; graphics buffers get GL storage that is
// uploaded when the CPU copy changed and marked newer after a dispatch, so a mesh's vertex buffer
// written by a kernel is drawn straight from the GPU (the renderer shares the storage).
#pragma once

#include "host/assets/Compute.h"
#include "host/gl/GlKernel.h"
#include "host/gl/GlResources.h"

#include <map>
#include <memory>
#include <string>

namespace NorvikEngine::Host::Gl {

// GL storage of one graphics buffer.
class GlBufferStorage final : public GraphicsBuffer::DeviceStorage {
public:
    explicit GlBufferStorage(std::size_t bytes);
    void Download(std::span<std::byte> cpu) override;

    GLuint Get() const { return buffer_.Get(); }
    std::size_t Bytes() const { return bytes_; }
    std::uint64_t uploadedVersion = 0;     // cpuVersion last copied to the device
    std::uint64_t uploadedMeshVersion = 0; // for a mesh's vertex buffer: the mesh version copied

private:
    Buffer buffer_;
    std::size_t bytes_;
};

// The buffer's GL storage, created or resized as needed and refreshed from the CPU copy when
// that is newer. Shared by compute dispatches and the renderer.
GlBufferStorage& SyncToDevice(GraphicsBuffer& buffer);

class GlComputeBackend final : public ComputeBackend {
public:
    const char* name() const override { return "gl"; }
    void Dispatch(ComputeProgram& program, int kernel, std::uint32_t gx, std::uint32_t gy,
                  std::uint32_t gz) override;

private:
    GlKernel& KernelFor(const ComputeProgram::KernelInfo& info);
    std::map<std::string, std::unique_ptr<GlKernel>> kernels_; // by source file
};

} // namespace NorvikEngine::Host::Gl
