/*
 * Records the scene's UI into ImGui's background draw list, so it has to run inside an open ImGui
 * frame. Draw orders the canvases, DrawNode walks each canvas's nodes, and DrawElement picks the
 * shapes for an element by its dynamic type, handing graphs to DrawGraph and button labels to
 * FitLabel. Nothing is sorted after that: whatever is recorded later covers what came before, so
 * the order of the calls is the order of the layers.
 */
#include "host/gl/UiRenderer.h"

#include "host/scene/Scene.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace NorvikEngine::Host::Gl {

namespace {

ImU32 ToImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// The rectangle's corners rotated by `degrees` about `pivot` (screen y points down, so a positive
// z rotation turns counter-clockwise on screen, as UI rotations do).
void RotatedQuad(const Rect& r, Vector2 pivot, float degrees, ImVec2 out[4]) {
    // The minus sign turns the usual counter-clockwise angle into one for a y axis that points
    // down. For 90 degrees c = 0 and s = −1, so a corner at (1, 0) from the pivot moves to (0,
    // −1), which is straight up on screen.
    const float a = -degrees * Mathf::Deg2Rad;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vector2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (int i = 0; i < 4; ++i) {
        Vector2 d = corners[i] - pivot;
        out[i] = ImVec2(pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c);
    }
}

} // namespace

// A lower sortingOrder is drawn first and ends up underneath. The stable sort keeps canvases with
// equal orders in the sequence they were found, so they can't swap layers through sorting.
void UiRenderer::Draw(int screenWidth, int screenHeight) {
    auto canvases = SceneManager::FindObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* canvas : canvases) {
        if (canvas->enabled()) {
            DrawNode(canvas->node(), screenWidth, screenHeight,
                     canvas->ScaleFactor(screenWidth, screenHeight));
        }
    }
}

// An inactive node hides its whole subtree, while a disabled element hides only itself and the
// children are still visited. A node's own elements come before its children, so children appear
// on top.
void UiRenderer::DrawNode(const Node& node, int width, int height, float scale) {
    if (!node.activeSelf()) {
        return;
    }
    for (const auto& c : node.components()) {
        if (auto* element = dynamic_cast<const UIElement*>(c.get());
            element != nullptr && element->enabled() && !element->IsDestroying()) {
            DrawElement(*element, width, height, scale);
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        DrawNode(*node.GetChild(i), width, height, scale);
    }
}

// The first matching cast wins. A new element type that derives from one tested here needs its
// branch placed before that of its base, or the base's branch will draw it.
void UiRenderer::DrawElement(const UIElement& element, int width, int height, float scale) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const Rect r = element.RectOf(width, height);
    const ImVec2 lo(r.x, r.y);
    const ImVec2 hi(r.x + r.width, r.y + r.height);
    const float rounding = 6.0f * scale;

    if (auto* panel = dynamic_cast<const Panel*>(&element)) {
        // A backdrop or bar along a screen edge keeps square corners there.
        const bool atEdge = r.x <= 0.5f || r.y <= 0.5f || r.x + r.width >= static_cast<float>(width) - 0.5f ||
                            r.y + r.height >= static_cast<float>(height) - 0.5f;
        // Touching one screen edge squares all four corners. The half-pixel tolerance absorbs
        // rounding in the layout, so on a 1280 pixel wide screen a right side at 1279.6 counts as
        // touching.
        draw->AddRectFilled(lo, hi, ToImColor(panel->color), atEdge ? 0.0f : rounding);
    } else if (auto* image = dynamic_cast<const Image*>(&element)) {
        float fill = image->filled ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
        const float rotation = element.node().localEulerAngles().z;
        const ImU32 color = ToImColor(image->color);
        // ImGui's OpenGL back end takes the GL texture name as its texture id.
        const std::uintptr_t name = scene_.TextureFor(image->sprite).Get();
        const auto texture = static_cast<ImTextureID>(reinterpret_cast<void*>(name)); // NOLINT
        if (image->filled && image->fillMethod == Image::FillMethod::Radial360) {
            // A pie from 12 o'clock clockwise, as radial gauges fill.
            if (fill > 0.0f) {
                const ImVec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
                const float radius = std::min(r.width, r.height) * 0.5f;
                // Angles grow clockwise here because y points down, and −90 degrees is the top. A
                // fill of 0.25 ends at angle 0, which is 3 o'clock, using 12 segments; small fills
                // keep at least 8 so the arc stays round.
                const float start = -Mathf::PI * 0.5f;
                draw->PathLineTo(centre);
                draw->PathArcTo(centre, radius, start, start + fill * 2.0f * Mathf::PI,
                                std::max(8, static_cast<int>(48 * fill)));
                draw->PathFillConvex(color);
            }
        } else {
            Rect part = r;
            // Sampled uv of the visible part: v = 1 is the top of the sprite (textures are uploaded
            // bottom row first).
            ImVec2 uvLo(0, 1);
            ImVec2 uvHi(1, 0);
            // The rectangle and its uv range shrink together, so the sprite is cropped and not
            // squashed. A vertical fill of 0.25 on a 100 pixel high image moves the top down by
            // 75, leaves 25 pixels and samples v from 0.25 down to 0.
            if (image->filled && image->fillMethod == Image::FillMethod::Horizontal) {
                part.width *= fill;
                uvHi.x = fill;
            } else if (image->filled && image->fillMethod == Image::FillMethod::Vertical) {
                // Fills from the bottom up.
                part.y += part.height * (1.0f - fill);
                part.height *= fill;
                uvLo.y = fill;
            }
            if (part.width > 0 && part.height > 0) {
                if (std::fabs(rotation) > 0.01f) {
                    // The pivot comes from the full rectangle, not the filled part, so the image
                    // turns about the same point whatever its fill.
                    const Vector2 pivot(r.x + r.width * element.rect.pivot.x,
                                        r.y + r.height * element.rect.pivot.y);
                    ImVec2 q[4];
                    RotatedQuad(part, pivot, rotation, q);
                    // The uv corners follow RotatedQuad's order: top left, top right, bottom
                    // right, bottom left.
                    draw->AddImageQuad(texture, q[0], q[1], q[2], q[3], uvLo, ImVec2(uvHi.x, uvLo.y), uvHi,
                                       ImVec2(uvLo.x, uvHi.y), color);
                } else {
                    draw->AddImage(texture, ImVec2(part.x, part.y),
                                   ImVec2(part.x + part.width, part.y + part.height), uvLo, uvHi, color);
                }
            }
        }
    } else if (auto* text = dynamic_cast<const Text*>(&element)) {
        const float pixels = text->fontSize * scale;
        ImFont* font = imgui_.FontForSize(pixels);
        // Measures with the same font, size and wrap width that AddText uses below, or the
        // alignment would be off. Wrapped text is shifted as one block by its widest line, so
        // shorter lines are not aligned one by one.
        const ImVec2 size = font->CalcTextSizeA(pixels, 1e6f, r.width, text->text.c_str());
        float x = r.x;
        if (text->alignment == Text::Alignment::Center) {
            x = r.x + (r.width - size.x) * 0.5f;
        } else if (text->alignment == Text::Alignment::Right) {
            x = r.x + r.width - size.x;
        }
        const float y = r.y + (r.height - size.y) * 0.5f;
        draw->AddText(font, pixels, ImVec2(x, y), ToImColor(text->color), text->text.c_str(), nullptr,
                      r.width);
    } else if (auto* button = dynamic_cast<const Button*>(&element)) {
        // Being disabled takes precedence over being held. The chosen colour is used in full for
        // the outline and label and darkened for the fill.
        const Color face = !button->interactable ? button->disabledColor
                           : button->isHeld()    ? button->pressedColor
                                                 : button->normalColor;
        draw->AddRectFilled(
            lo, hi, ToImColor(Color(face.r * 0.25f, face.g * 0.3f, face.b * 0.4f, 0.85f * face.a)), rounding);
        draw->AddRect(lo, hi, ToImColor(face), rounding, 0, std::max(1.0f, 2.0f * scale));
        if (!button->label.empty()) {
            const LabelLayout fit = FitLabel(imgui_, button->label, r);
            const float pixels = fit.pixels;
            const ImVec2 size = fit.size;
            ImFont* font = imgui_.FontForSize(pixels);
            draw->AddText(font, pixels,
                          ImVec2(r.x + (r.width - size.x) * 0.5f, r.y + (r.height - size.y) * 0.5f),
                          ToImColor(face), button->label.c_str());
        }
    } else if (auto* slider = dynamic_cast<const Slider*>(&element)) {
        const float range = slider->maxValue - slider->minValue;
        // Equal limits would divide by zero, so the knob then rests at the left. Reversed limits
        // work too: from 10 to 0, a value of 2.5 gives −7.5 / −10 = 0.75.
        const float t =
            range != 0.0f ? std::clamp((slider->value() - slider->minValue) / range, 0.0f, 1.0f) : 0.0f;
        const float trackHeight = std::max(4.0f, r.height * 0.35f);
        const float cy = r.y + r.height * 0.5f;
        draw->AddRectFilled(ImVec2(r.x, cy - trackHeight * 0.5f),
                            ImVec2(r.x + r.width, cy + trackHeight * 0.5f),
                            ToImColor(slider->backgroundColor), trackHeight * 0.5f);
        draw->AddRectFilled(ImVec2(r.x, cy - trackHeight * 0.5f),
                            ImVec2(r.x + r.width * t, cy + trackHeight * 0.5f), ToImColor(slider->fillColor),
                            trackHeight * 0.5f);
        draw->AddCircleFilled(ImVec2(r.x + r.width * t, cy), std::max(6.0f, r.height * 0.45f),
                              ToImColor(slider->interactable ? Color::white() : slider->backgroundColor));
    } else if (auto* graph = dynamic_cast<const LineGraph*>(&element)) {
        DrawGraph(*graph, r, scale);
    }
    // DragArea is invisible: it only receives pointer events.
}

void UiRenderer::DrawGraph(const LineGraph& graph, const Rect& r, float scale) {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    draw->AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.x + r.width, r.y + r.height), ToImColor(graph.background),
                        4.0f * scale);
    const float bottom = r.y + r.height;
    // A band's column reaches half a sample either side, so that one flagged frame still shows.
    const float half = graph.capacity > 1 ? 0.5f * r.width / static_cast<float>(graph.capacity - 1) : 0.0f;
    // Bands are drawn before guides and series so that the lines stay visible on top of them.
    for (const LineGraph::Band& band : graph.bands) {
        const std::size_t n = std::min(graph.count, band.on.size());
        for (std::size_t i = 0; i < n;) {
            if (!band.on[i]) {
                ++i;
                continue;
            }
            // Joins a run of flagged samples into one rectangle, so translucent columns don't
            // overlap. For flags 0, 1, 1, 0 the run starts at first = 1 and the loop stops at i =
            // 3, so i − 1 = 2 is the last sample. Both paths advance i, as the outer loop has no
            // step of its own.
            const std::size_t first = i;
            while (i < n && band.on[i])
                ++i;
            const float x0 = std::max(r.x, r.x + graph.SampleX(first, r.width) - half);
            const float x1 = std::min(r.x + r.width, r.x + graph.SampleX(i - 1, r.width) + half);
            draw->AddRectFilled(ImVec2(x0, r.y), ImVec2(x1, bottom), ToImColor(band.color));
            if (band.stripe > 0.0f) {
                const float top = r.y + static_cast<float>(band.row) * band.stripe * scale;
                draw->AddRectFilled(ImVec2(x0, top), ImVec2(x1, top + band.stripe * scale),
                                    ToImColor(band.stripeColor));
            }
        }
    }
    // Guides are placed on the first series' value scale, so without a series there is nothing to
    // place them by.
    if (!graph.series.empty())
        for (const float guide : graph.guides) {
            const float y = bottom - graph.ValueY(graph.series.front(), guide, r.height);
            draw->AddLine(ImVec2(r.x, y), ImVec2(r.x + r.width, y), ToImColor(graph.guideColor), 1.0f);
        }
    for (const LineGraph::Series& series : graph.series) {
        // A series may hold fewer values than the graph's count, so the shorter length limits the
        // loop.
        const std::size_t n = std::min(graph.count, series.values.size());
        // Clearing keeps the allocated memory, so the buffer is reused for each series.
        points_.clear();
        for (std::size_t i = 0; i < n; ++i)
            points_.emplace_back(r.x + graph.SampleX(i, r.width),
                                 bottom - graph.ValueY(series, series.values[i], r.height));
        if (points_.size() >= 2)
            draw->AddPolyline(points_.data(), static_cast<int>(points_.size()), ToImColor(series.color), 0,
                              std::max(1.0f, 1.5f * scale));
    }
}

// Picks the label's size from the button's height, then shrinks it once if the text is wider than
// 80% of the button. It returns the measured size with the font size, which the caller needs for
// centring.
UiRenderer::LabelLayout UiRenderer::FitLabel(const ImGuiLayer& imgui, const std::string& label,
                                             const Rect& button) {
    constexpr float kMinPixels = 12.0f;
    constexpr float kWidthShare = 0.8f;
    LabelLayout out;
    out.pixels = std::clamp(button.height * 0.45f, kMinPixels, 48.0f);
    out.size = imgui.FontForSize(out.pixels)->CalcTextSizeA(out.pixels, 1e6f, 0.0f, label.c_str());
    const float room = button.width * kWidthShare;
    if (out.size.x > room && out.size.x > 0.0f) {
        // Text width grows with the font size; the nearest loaded font may differ a little, so
        // measure again at the new size.
        out.pixels = std::max(kMinPixels, out.pixels * room / out.size.x);
        out.size = imgui.FontForSize(out.pixels)->CalcTextSizeA(out.pixels, 1e6f, 0.0f, label.c_str());
    }
    return out;
}

} // namespace NorvikEngine::Host::Gl
