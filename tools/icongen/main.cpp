// icongen: draws the game's icon, a car body over a lattice of nodes on a dark tile, as a PNG.
//   icongen OUT.png [SIZE]     (SIZE in pixels, default 128)
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

using Colour = std::array<std::uint8_t, 4>;

class Canvas {
public:
    explicit Canvas(int size) : n(size), rgba(static_cast<std::size_t>(size) * size * 4, 0) {}

    // Shapes are given in unit coordinates (0..1 across the tile) so the icon scales to any size;
    // each pixel is sampled 4x4 times for smooth edges.
    template <class Inside> void Fill(const Colour& c, Inside inside) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside((x + (sx + 0.5f) / 4) / n, (y + (sy + 0.5f) / 4) / n) ? 1 : 0;
                if (hits > 0)
                    Blend(x, y, c, hits / 16.0f);
            }
    }

    bool Write(const char* path) const { return stbi_write_png(path, n, n, 4, rgba.data(), n * 4) != 0; }

private:
    void Blend(int x, int y, const Colour& c, float coverage) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
        const float a = coverage * c[3] / 255.0f;
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::lround(p[i] * (1 - a) + c[i] * a));
        p[3] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, p[3] + a * (255 - p[3]))));
    }

    int n;
    std::vector<std::uint8_t> rgba;
};

bool InRoundedRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

} // namespace

int main(int argc, char** argv) {
    int size = 128;
    if (argc < 2 || argc > 3 ||
        (argc == 3 && (std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), size).ec != std::errc() ||
                       size < 16 || size > 1024))) {
        std::fputs("usage: icongen OUT.png [SIZE 16..1024]\n", stderr);
        return 2;
    }
    Canvas c(size);
    c.Fill({24, 32, 48, 255},
           [](float x, float y) { return InRoundedRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f); });
    // The body: a lower shell and a cabin, in the game's orange.
    c.Fill({240, 120, 32, 255},
           [](float x, float y) { return InRoundedRect(x, y, 0.10f, 0.46f, 0.90f, 0.70f, 0.07f); });
    c.Fill({240, 120, 32, 255}, [](float x, float y) {
        return y >= 0.28f && y <= 0.48f && x >= 0.30f - (y - 0.28f) * 0.6f && x <= 0.68f + (y - 0.28f) * 0.9f;
    });
    // The soft-body lattice: nodes on the shell's corners and midpoints.
    const float nodes[][2] = {{0.16f, 0.50f}, {0.36f, 0.50f}, {0.64f, 0.50f}, {0.84f, 0.50f}, {0.16f, 0.66f},
                              {0.50f, 0.66f}, {0.84f, 0.66f}, {0.34f, 0.32f}, {0.66f, 0.32f}};
    for (const auto& p : nodes)
        c.Fill({255, 240, 220, 255}, [&](float x, float y) { return InCircle(x, y, p[0], p[1], 0.028f); });
    for (float wx : {0.28f, 0.72f}) {
        c.Fill({16, 16, 16, 255}, [wx](float x, float y) { return InCircle(x, y, wx, 0.72f, 0.11f); });
        c.Fill({160, 168, 176, 255}, [wx](float x, float y) { return InCircle(x, y, wx, 0.72f, 0.045f); });
    }
    if (!c.Write(argv[1])) {
        std::fprintf(stderr, "icongen: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
