// Reads back the default framebuffer and writes it as a PNG (stb_image_write).
#pragma once

#include <filesystem>
#include <vector>

namespace NorvikEngine::Host::Gl {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // top row first, 4 bytes per pixel
};

// The current read framebuffer (the back buffer after rendering), flipped to top-row-first.
Image ReadFramebuffer(int width, int height);
// Writes the image; creates the parent folder; throws naming the file on failure.
void WritePng(const std::filesystem::path& path, const Image& image);

} // namespace NorvikEngine::Host::Gl
