// Dear ImGui on the SDL2 window with the OpenGL3 renderer back end, and the bundled font
// (assets/fonts/DejaVuSans.ttf, ImGui's own font when it is missing) at a few pixel sizes so text
// stays crisp from a 1280×720 window down to an 800×480 one.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <vector>

struct ImFont;

namespace NorvikEngine::Host::Gl {

class ImGuiLayer {
public:
    ImGuiLayer(SDL_Window* window, SDL_GLContext context);
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;
    ~ImGuiLayer();

    // Lets ImGui see the event; returns true when ImGui wants the pointer or keyboard for itself.
    bool ProcessEvent(const SDL_Event& event);
    void BeginFrame();
    void EndFrame(); // renders the frame's draw lists into the current framebuffer

    // The loaded font whose size is nearest to `pixels` (screen pixels).
    ImFont* FontForSize(float pixels) const;
    bool UsesBundledFont() const { return bundled_; }

    // The font file: NORVIK_FONT when set, else assets/fonts/DejaVuSans.ttf (working directory or
    // beside the executable's ancestors).
    static std::filesystem::path FontPath();

private:
    struct SizedFont {
        float pixels;
        ImFont* font;
    };
    std::vector<SizedFont> fonts_;
    bool bundled_ = false;
};

} // namespace NorvikEngine::Host::Gl
