// Draws the host's UI widgets with Dear ImGui's draw lists: every active canvas in sorting order,
// its widgets in hierarchy order (later siblings on top), placed by UIElement::RectOf. ImGui only
// draws here; pointer events reach the widgets through the host's EventSystem from the same
// pointer actions, so the windowed and headless games hit the same widgets.
#pragma once

#include "host/components/UI.h"
#include "host/gl/ImGuiLayer.h"
#include "host/gl/SceneRenderer.h"

#include <imgui.h>

#include <string>
#include <vector>

namespace NorvikEngine::Host::Gl {

class UiRenderer {
public:
    UiRenderer(ImGuiLayer& imgui, SceneRenderer& scene) : imgui_(imgui), scene_(scene) {}

    // Records the frame's widgets into ImGui's background draw list (between ImGuiLayer's
    // BeginFrame and EndFrame). Sizes are window pixels.
    void Draw(int screenWidth, int screenHeight);

    struct LabelLayout {
        float pixels = 0.0f; ///< font size, window pixels
        ImVec2 size;         ///< drawn text size, window pixels
    };
    // A button's label: sized by the button's height, shrunk until it fills at most 80 % of the
    // button's width, so labels fit whatever the screen's shape (never below 12 pixels).
    static LabelLayout FitLabel(const ImGuiLayer& imgui, const std::string& label, const Rect& button);

private:
    void DrawNode(const Node& node, int width, int height, float scale);
    void DrawElement(const UIElement& element, int width, int height, float scale);
    void DrawGraph(const LineGraph& graph, const Rect& r, float scale);

    ImGuiLayer& imgui_;
    SceneRenderer& scene_;
    std::vector<ImVec2> points_; ///< a graph line's corners, kept between frames
};

} // namespace NorvikEngine::Host::Gl
