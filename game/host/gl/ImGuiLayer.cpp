/*
 * Starts Dear ImGui on an SDL2 window with the OpenGL3 renderer, bakes one font at several pixel
 * sizes and brackets each UI frame. The constructor finds the font through FontPath, fills fonts_
 * and then starts both back ends; the destructor stops them before the context goes. Widgets
 * belong between BeginFrame and EndFrame. FontForSize returns pointers that belong to the ImGui
 * context, so they must not be used after this layer is destroyed.
 */
#include "host/gl/ImGuiLayer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace NorvikEngine::Host::Gl {

namespace {
// Pixel sizes baked into the atlas; a widget's text uses the nearest one.
constexpr float kFontSizes[] = {14.0f, 18.0f, 24.0f, 32.0f, 48.0f};
} // namespace

std::filesystem::path ImGuiLayer::FontPath() {
    if (const char* env = std::getenv("NORVIK_FONT"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    std::filesystem::path local = std::filesystem::path("assets") / "fonts" / "DejaVuSans.ttf";
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (std::filesystem::exists(local, ec)) {
        return local;
    }
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder and stops short of the root: /a/b/bin/app tries
        // /a/b/bin, /a/b, then /a.
        for (std::filesystem::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / local, ec)) {
                return dir / local;
            }
        }
    }
    return local;
}

ImGuiLayer::ImGuiLayer(SDL_Window* window, SDL_GLContext context) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // layouts come from scene files, not from a saved ini
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 6.0f;
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.WindowBorderSize = 0.0f;

    std::error_code ec;
    std::filesystem::path font = FontPath();
    bundled_ = std::filesystem::exists(font, ec);
    for (float size : kFontSizes) {
        ImFont* loaded = nullptr;
        if (bundled_) {
            loaded = io.Fonts->AddFontFromFileTTF(font.string().c_str(), size);
        }
        // One failed load clears bundled_, so the remaining sizes go straight to ImGui's own font.
        if (loaded == nullptr) {
            bundled_ = false;
            ImFontConfig config;
            config.SizePixels = size;
            loaded = io.Fonts->AddFontDefault(&config);
        }
        fonts_.push_back({size, loaded});
    }
    // Must follow the loop, because FontForSize reads fonts_.front().
    io.FontDefault = FontForSize(18.0f);

    if (!ImGui_ImplSDL2_InitForOpenGL(window, context) || !ImGui_ImplOpenGL3_Init("#version 450")) {
        ImGui::DestroyContext();
        throw std::runtime_error("cannot start the ImGui back ends");
    }
}

ImGuiLayer::~ImGuiLayer() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiLayer::ProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    return io.WantCaptureMouse || io.WantCaptureKeyboard;
}

void ImGuiLayer::BeginFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImFont* ImGuiLayer::FontForSize(float pixels) const {
    const SizedFont* best = &fonts_.front();
    for (const SizedFont& f : fonts_) {
        // The strict comparison keeps the earlier, smaller size on a tie: 21 is 3 away from both
        // 18 and 24 and gets 18.
        if (std::fabs(f.pixels - pixels) < std::fabs(best->pixels - pixels)) {
            best = &f;
        }
    }
    return best->font;
}

} // namespace NorvikEngine::Host::Gl
