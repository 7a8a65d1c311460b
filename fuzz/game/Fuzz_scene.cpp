// Scene and prefab files: the input is a scene file, optionally followed by a line "#PREFAB" and
// the prefab "p" it may place. Loading must either build the scene or refuse it with a
// SceneLoadError; a loaded scene runs two frames and is unloaded.
#include "FuzzHost.h"

#include "host/core/Resources.h"
#include "host/scene/ComponentRegistry.h"
#include "host/scene/Scene.h"

#include <cstdint>
#include <cstdio>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace NorvikEngine::Host;
    NorvikFuzz::StartHost();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view scene = input, prefab;
    if (auto split = input.find("\n#PREFAB\n"); split != std::string_view::npos) {
        scene = input.substr(0, split);
        prefab = input.substr(split + 9);
    }
    const auto assets = NorvikFuzz::Scratch() / "assets";
    NorvikFuzz::WriteFile(assets / "scenes" / "f.json", scene);
    NorvikFuzz::WriteFile(assets / "prefabs" / "p.json", prefab);
    Assets::Clear();
    try {
        SceneManager::LoadScene(0);
        for (int frame = 0; frame < 2; ++frame) {
            HostApp::UpdateFrame(1.0f / 60.0f);
            HostApp::EndFrame();
        }
    } catch (const SceneLoadError&) {
        // refused with a message: the expected outcome for bad content
    }
    SceneManager::CreateEmptyScene();
    return 0;
}
