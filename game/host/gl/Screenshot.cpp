/*
 * Copies the back buffer into a top-row-first RGBA image and saves such images as PNG.
 * ReadFramebuffer must run after rendering and before the buffer swap, which leaves the back
 * buffer undefined.
 */
#include "host/gl/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <stdexcept>

namespace NorvikEngine::Host::Gl {

Image ReadFramebuffer(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, matching the width * 4 stride used below. This and the read
    // binding stay set afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's rows start at the bottom; images start at the top.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> swap(row);
    // Swaps rows from the outside in; with height 5, rows 0 and 4 then 1 and 3 trade places and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = image.rgba.data() + static_cast<std::size_t>(y) * row;
        unsigned char* b = image.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    // The window's alpha is whatever blending left; a screenshot is opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        image.rgba[i] = 255;
    }
    return image;
}

void WritePng(const std::filesystem::path& path, const Image& image) {
    std::error_code ec;
    if (path.has_parent_path()) {
        // The error code is not checked here, as a missing folder makes the write below fail and
        // throw.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.rgba.data(),
                       image.width * 4) == 0) {
        throw std::runtime_error("cannot write screenshot '" + path.string() + "'");
    }
}

} // namespace NorvikEngine::Host::Gl
