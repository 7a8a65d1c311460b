// Builds scenes and prefab instances from JSON. Nothing wakes while a file is built, and every
// reference is resolved before the scene is handed over, so a file with an error leaves nothing
// behind: the partly built scene is freed without a single callback having run.
#include "host/scene/SceneLoader.h"

#include "host/core/ContentLimits.h"
#include "host/core/Resources.h"
#include "host/scene/Lifecycle.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace NorvikEngine::Host {

namespace {

using json = nlohmann::json;

// Turns JSON into a tree of nodes inside a Scene. LoadFile and BuildPrefab are the two ways in,
// and both go through BuildNode, which calls itself for children and takes a detour through
// BuildSlotInstance and BuildPrefabInstance for instances. A BuildContext travels down the
// recursion with the file name for messages, the reference scope and the budgets. References met
// while settings are read become closures in one shared fixups list, which may run only after the
// last node exists. Problems found on the way are thrown as SceneLoadError, with the file and the
// node in the message.
constexpr int kMaxPrefabDepth = 16; // deeper nesting is almost surely a prefab containing itself

// Copied on the way down, so scope and depths belong to one branch, while nodeCount points at a
// counter shared by every copy.
struct BuildContext {
    std::string file; ///< for messages: the scene file, plus the prefab when inside one
    ReferenceScope scope;
    // Set for a fresh prefab context and cleared by the first real node built with it, which
    // becomes the scope's prefabRoot.
    bool prefabRootPending = false;
    int depth = 0;                    ///< prefab nesting
    int nodeDepth = 0;                ///< nodes above this one, prefab instances included
    std::size_t* nodeCount = nullptr; ///< nodes built so far for the whole file
};

// Works on a counter, not a flag, so guards can nest: Instantiate already holds one when
// BuildPrefab adds its own. The destructor also restores the count when the build throws.
struct SuspendWake {
    SuspendWake() { ++Lifecycle::suspendWake(); }
    ~SuspendWake() { --Lifecycle::suspendWake(); }
};

// Being noreturn lets ReadValue end in a catch block without returning a value, and lets callers
// use a pointer right after their null check.
[[noreturn]] void FailAt(const BuildContext& ctx, const std::string& where, const std::string& problem) {
    throw SceneLoadError(ctx.file + ": " + where + ": " + problem);
}

// Path errors, unreadable files and JSON syntax errors all leave here as SceneLoadError, with the
// relative path in front.
json ParseFile(const std::string& relative) {
    std::filesystem::path path;
    try {
        path = SafePath(Assets::root(), relative);
    } catch (const ResourceError& e) {
        throw SceneLoadError(relative + ": " + e.what());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SceneLoadError(relative + ": cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return ContentLimits::ParseJson(ss.str());
    } catch (const json::parse_error& e) {
        throw SceneLoadError(relative + ": not valid JSON: " + e.what());
    }
}

// Refuses unknown keys, so a misspelt "postion" is a load error instead of a silently ignored
// field. It doesn't check that a key is present; required fields are tested by the caller or by
// ReadValue.
void CheckKeys(const BuildContext& ctx, const std::string& where, const json& j,
               std::initializer_list<const char*> allowed) {
    if (!j.is_object())
        FailAt(ctx, where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || it.key() == a;
        if (!ok)
            FailAt(ctx, where, "unknown field '" + it.key() + "'");
    }
}

// A missing field makes at() throw and a wrong type makes FromJson throw; both come back as a
// SceneLoadError naming the field. Optional fields must therefore be tested with contains() first.
template <class T>
T ReadValue(const BuildContext& ctx, const std::string& where, const json& j, const char* field) {
    try {
        return FromJson<T>(j.at(field));
    } catch (const std::exception& e) {
        FailAt(ctx, where, std::string(field) + ": " + e.what());
    }
}

// Absent fields leave the node's own defaults in place. The name isn't handled here because
// BuildNode needs it earlier, to create the node.
void ApplyNodeFields(const BuildContext& ctx, const std::string& where, const json& j, Node& n) {
    if (j.contains("active"))
        n.SetActive(ReadValue<bool>(ctx, where, j, "active"));
    if (j.contains("position"))
        n.SetLocalPosition(ReadValue<Vector3>(ctx, where, j, "position"));
    if (j.contains("rotation"))
        n.SetLocalRotation(ReadValue<Quaternion>(ctx, where, j, "rotation"));
    if (j.contains("scale"))
        n.SetLocalScale(ReadValue<Vector3>(ctx, where, j, "scale"));
}

// Declared ahead because BuildNode and BuildPrefabInstance call each other.
Node* BuildNode(const json& j, Scene& scene, Node* parent, BuildContext& ctx,
                std::vector<std::function<void()>>& fixups);

/// The prefab's root node JSON with the instance's overrides applied.
json PatchedPrefabRoot(const json& instance, const Prefab& prefab, const BuildContext& ctx,
                       const std::string& where) {
    // A deep copy: the prefab is shared between its instances, so patches must touch this copy
    // only.
    json root = prefab.root();
    // Walks down by child name and takes the first match among siblings. "Body/Wheel" is cut into
    // "Body" and "Wheel"; an empty path gives the root itself, and empty parts are skipped, so
    // "Body//Wheel" finds the same node. A child without a name matches "Node", the default
    // BuildNode gives it.
    auto findNode = [&](const std::string& path, const std::string& owhere) -> json& {
        json* cur = &root;
        std::string_view rest = path;
        while (!rest.empty()) {
            auto slash = rest.find('/');
            std::string part(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (part.empty())
                continue;
            json* next = nullptr;
            if (cur->contains("children") && (*cur)["children"].is_array())
                for (auto& c : (*cur)["children"])
                    if (c.is_object() && c.value("name", std::string("Node")) == part) {
                        next = &c;
                        break;
                    }
            if (!next)
                FailAt(ctx, owhere, "no node '" + path + "' in prefab '" + prefab.name() + "'");
            cur = next;
        }
        return *cur;
    };

    if (instance.contains("overrides")) {
        const json& overrides = instance["overrides"];
        if (!overrides.is_array())
            FailAt(ctx, where, "overrides: expected an array");
        // Overrides apply in array order to the already patched tree. If override 0 renames "Body"
        // to "Hull", override 1 must use the path "Hull/Wheel".
        for (std::size_t i = 0; i < overrides.size(); ++i) {
            const json& o = overrides[i];
            std::string owhere = where + ": override " + std::to_string(i);
            CheckKeys(ctx, owhere, o,
                      {"path", "name", "active", "position", "rotation", "scale", "components"});
            std::string path =
                o.contains("path") ? ReadValue<std::string>(ctx, owhere, o, "path") : std::string();
            json& target = findNode(path, owhere);
            // Values are replaced whole and not checked here; a wrong type is reported when
            // BuildNode reads the patched JSON.
            for (const char* f : {"name", "active", "position", "rotation", "scale"})
                if (o.contains(f))
                    target[f] = o[f];
            if (!o.contains("components"))
                continue;
            if (!o["components"].is_object())
                FailAt(ctx, owhere, "components: expected an object of component type to override");
            for (auto it = o["components"].begin(); it != o["components"].end(); ++it) {
                // A plain type name picks the first component of that type, and "Type#2" splits at
                // the '#' into type "Type" and zero-based index 2, the third one.
                std::string selector = it.key(), type = selector;
                std::size_t index = 0;
                if (auto hash = selector.find('#'); hash != std::string::npos) {
                    type = selector.substr(0, hash);
                    try {
                        index = std::stoul(selector.substr(hash + 1));
                    } catch (const std::exception&) {
                        FailAt(ctx, owhere,
                               "components: bad selector '" + selector + "' (use Type or Type#n)");
                    }
                }
                json* comp = nullptr;
                std::size_t seen = 0;
                // The type test comes before seen++, so only components of the wanted type are
                // counted. With types A, B, A and the selector "A#1", the first A raises seen to
                // 1, B is passed over and the second A matches.
                if (target.contains("components") && target["components"].is_array())
                    for (auto& c : target["components"])
                        if (c.is_object() && c.value("type", std::string()) == type && seen++ == index) {
                            comp = &c;
                            break;
                        }
                if (!comp)
                    FailAt(ctx, owhere,
                           "node '" + path + "' of prefab '" + prefab.name() + "' has no component '" +
                               selector + "'");
                const json& patch = it.value();
                CheckKeys(ctx, owhere + ": " + selector, patch, {"enabled", "settings"});
                if (patch.contains("enabled"))
                    (*comp)["enabled"] = patch["enabled"];
                // Settings are merged, not replaced: nested objects merge key by key, arrays are
                // swapped whole and null removes a key. {"a": 1, "b": [1, 2]} patched with {"a":
                // null, "b": [3]} becomes {"b": [3]}.
                if (patch.contains("settings")) {
                    if (!patch["settings"].is_object())
                        FailAt(ctx, owhere + ": " + selector, "settings: expected an object");
                    if (!comp->contains("settings"))
                        (*comp)["settings"] = json::object();
                    (*comp)["settings"].merge_patch(patch["settings"]);
                }
            }
        }
    }
    // Applied after the overrides, so the instance's own fields win over an override whose path is
    // empty.
    for (const char* f : {"name", "active", "position", "rotation", "scale"})
        if (instance.contains(f))
            root[f] = instance[f];
    // Appended last, behind the prefab's own entries, so overrides can't address what the instance
    // itself adds and the "#n" indices count the prefab's components alone.
    for (const char* f : {"components", "children"})
        if (instance.contains(f)) {
            if (!instance[f].is_array())
                FailAt(ctx, where, std::string(f) + ": expected an array");
            if (!root.contains(f))
                root[f] = json::array();
            for (auto& item : instance[f])
                root[f].push_back(item);
        }
    return root;
}

// Expands the instance into plain node JSON and hands that to BuildNode under a new context.
Node* BuildPrefabInstance(const json& j, Scene& scene, Node* parent, BuildContext& ctx,
                          std::vector<std::function<void()>>& fixups, const std::string& where) {
    CheckKeys(
        ctx, where, j,
        {"prefab", "name", "active", "position", "rotation", "scale", "overrides", "components", "children"});
    std::string name = ReadValue<std::string>(ctx, where, j, "prefab");
    // Outside any prefab depth is 0, so sixteen nested levels pass and the seventeenth fails. A
    // prefab whose root is an instance of itself raises neither nodeDepth nor nodeCount, so this
    // test is what ends that recursion.
    if (ctx.depth >= kMaxPrefabDepth)
        FailAt(ctx, where,
               "prefab '" + name + "' nested deeper than " + std::to_string(kMaxPrefabDepth) +
                   " levels (does a prefab contain itself?)");
    std::shared_ptr<Prefab> prefab;
    try {
        prefab = Assets::Load<Prefab>(name);
    } catch (const std::exception& e) {
        FailAt(ctx, where, e.what());
    }
    json root = PatchedPrefabRoot(j, *prefab, ctx, where);
    // The new context starts with an empty scope, so references inside resolve against this
    // instance. Components and children added by the instance are part of the patched root and are
    // built in this scope too.
    BuildContext inner;
    // Nested prefabs chain up in messages, as in "a.json (prefab b.json) (prefab c.json)".
    inner.file = ctx.file + " (prefab " + prefab->file() + ")";
    inner.prefabRootPending = true;
    inner.depth = ctx.depth + 1;
    // The prefab's root takes the place of the instance node, so no level is added here.
    inner.nodeDepth = ctx.nodeDepth;
    inner.nodeCount = ctx.nodeCount;
    Node* built = BuildNode(root, scene, parent, inner, fixups);
    // If the prefab's root is itself an instance, the inner call has already set its name on the
    // same node; the outermost prefab's name replaces it.
    built->SetPrefabName(prefab->name());
    return built;
}

// A function-local static is constructed on first use, so a resolver can be installed at any point
// of start-up.
SceneLoader::SlotResolver& Resolver() {
    static SceneLoader::SlotResolver r;
    return r;
}

/// A slot instance is a prefab instance whose prefab the game picks when the scene is built.
Node* BuildSlotInstance(const json& j, Scene& scene, Node* parent, BuildContext& ctx,
                        std::vector<std::function<void()>>& fixups, const std::string& where) {
    if (j.contains("prefab"))
        FailAt(ctx, where, "a node names either a slot or a prefab, not both");
    const std::string slot = ReadValue<std::string>(ctx, where, j, "slot");
    // A missing resolver and an empty answer end in the same error.
    std::string prefab = Resolver() ? Resolver()(slot) : std::string();
    if (prefab.empty())
        FailAt(ctx, where, "no prefab fills the slot '" + slot + "'");
    // Rewrites a copy: with the answer "red", {"slot": "player", "name": "Car"} becomes {"prefab":
    // "red", "name": "Car"}. The slot key has to go because BuildPrefabInstance refuses it as
    // unknown.
    json instance = j;
    instance.erase("slot");
    instance["prefab"] = std::move(prefab);
    return BuildPrefabInstance(instance, scene, parent, ctx, fixups, where);
}

// Creates the node first, then its components, then its children in file order. The node is
// attached at once, so after a throw the partial tree is still in the scene and the entry point
// has to discard it.
Node* BuildNode(const json& j, Scene& scene, Node* parent, BuildContext& ctx,
                std::vector<std::function<void()>>& fixups) {
    std::string parentPath = parent ? parent->path() + "/" : std::string();
    const bool instance = j.is_object() && (j.contains("prefab") || j.contains("slot"));
    // Messages need a name before the field has been validated, so a value that isn't a string is
    // passed over here and reported later by ReadValue.
    std::string displayName = j.is_object() && j.contains("name") && j["name"].is_string()
                                  ? j["name"].get<std::string>()
                                  : std::string(instance ? "(prefab)" : "Node");
    std::string where = "node '" + parentPath + displayName + "'";
    if (!j.is_object())
        FailAt(ctx, where, "expected an object");
    // Budgets: deeper nesting would exhaust the stack, more nodes minutes of loading.
    if (ctx.nodeDepth >= ContentLimits::kMaxNodeDepth)
        FailAt(ctx, where,
               "nodes nested deeper than " + std::to_string(ContentLimits::kMaxNodeDepth) + " levels");
    // An instance isn't counted itself, since the root it expands to comes through here again: an
    // instance of a three-node prefab adds 3, not 4.
    if (ctx.nodeCount != nullptr && !instance && ++*ctx.nodeCount > ContentLimits::kMaxNodes)
        FailAt(ctx, where, "more than " + std::to_string(ContentLimits::kMaxNodes) + " nodes in one file");
    // Tested before "prefab" so that BuildSlotInstance can refuse a node that has both.
    if (j.contains("slot"))
        return BuildSlotInstance(j, scene, parent, ctx, fixups, where);
    if (j.contains("prefab"))
        return BuildPrefabInstance(j, scene, parent, ctx, fixups, where);

    CheckKeys(ctx, where, j, {"name", "active", "position", "rotation", "scale", "components", "children"});
    std::string name =
        j.contains("name") ? ReadValue<std::string>(ctx, where, j, "name") : std::string("Node");
    Node* n = parent ? parent->CreateChild(name) : scene.CreateNode(name);
    // Must run before components are read, because their references take this scope. Deeper nodes
    // of a prefab inherit prefabRoot with the copied context and match neither branch; nodes
    // outside any prefab get the scene.
    if (ctx.prefabRootPending) {
        ctx.scope.prefabRoot = n;
        ctx.prefabRootPending = false;
    } else if (!ctx.scope.prefabRoot) {
        ctx.scope.scene = &scene;
    }
    ApplyNodeFields(ctx, where, j, *n);

    if (j.contains("components")) {
        const json& comps = j["components"];
        if (!comps.is_array())
            FailAt(ctx, where, "components: expected an array");
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const json& c = comps[i];
            std::string cwhere = where + ": component " + std::to_string(i);
            CheckKeys(ctx, cwhere, c, {"type", "enabled", "settings"});
            if (!c.contains("type"))
                FailAt(ctx, cwhere, "type: required field is missing");
            std::string type = ReadValue<std::string>(ctx, cwhere, c, "type");
            // Types must be registered before the file is loaded, or their components fail here.
            const ComponentType* t = ComponentRegistry::Find(type);
            if (!t)
                FailAt(ctx, cwhere, "type: unknown component type '" + type + "'");
            std::unique_ptr<Behaviour> b = t->create();
            Lifecycle::SetTypeName(*b, type);
            if (c.contains("enabled"))
                Lifecycle::SetEnabledSilently(*b, ReadValue<bool>(ctx, cwhere, c, "enabled"));
            // A component without settings still goes through its read function, with an empty
            // object. The static gives the reference below something that outlives the statement.
            static const json empty = json::object();
            const json& settings = c.contains("settings") ? c["settings"] : empty;
            if (!settings.is_object())
                FailAt(ctx, cwhere, type + ".settings: expected an object");
            SettingsReader::Context rctx{ctx.file, n->path(), type, ctx.scope};
            SettingsReader reader(settings, rctx, fixups);
            if (t->read)
                t->read(*b, reader);
            // Has to follow read, which is what consumes the settings.
            reader.CheckAllUsed();
            n->AddComponent(std::move(b));
        }
    }
    if (j.contains("children")) {
        const json& children = j["children"];
        if (!children.is_array())
            FailAt(ctx, where, "children: expected an array");
        for (const json& c : children) {
            // Children inherit the scope as this node left it, and the raised nodeDepth stays out
            // of the parent's context.
            BuildContext childCtx = ctx;
            ++childCtx.nodeDepth;
            BuildNode(c, scene, n, childCtx, fixups);
        }
    }
    return n;
}

// The optional tells a list not read yet from one that is empty.
struct BuildListState {
    std::optional<std::vector<std::string>> scenes;
};
BuildListState& BL() {
    static BuildListState s;
    return s;
}

} // namespace

// The scene is owned by a local unique_ptr until the return, so a throw from a node or a fixup
// frees it.
std::unique_ptr<Scene> SceneLoader::LoadFile(const std::string& relativePath, std::string name,
                                             int buildIndex) {
    json top = ParseFile(relativePath);
    BuildContext ctx;
    ctx.file = relativePath;
    CheckKeys(ctx, "top level", top, {"nodes"});
    if (!top.contains("nodes") || !top["nodes"].is_array())
        FailAt(ctx, "top level", "nodes: expected an array of nodes");
    auto scene = std::make_unique<Scene>(std::move(name), buildIndex, relativePath);
    SuspendWake suspend;
    std::vector<std::function<void()>> fixups;
    std::size_t nodes = 0;
    ctx.nodeCount = &nodes;
    for (const json& n : top["nodes"]) {
        BuildContext nodeCtx = ctx;
        BuildNode(n, *scene, nullptr, nodeCtx, fixups);
    }
    // Runs after the last root is built, so a component in the first node can refer to a node at
    // the end of the file.
    for (auto& f : fixups)
        f();
    return scene;
}

// Unlike LoadFile it adds to a scene that already exists, so a failure must be cleaned up by hand.
Node* SceneLoader::BuildPrefab(const Prefab& prefab, Scene& scene, Node* parent) {
    SuspendWake suspend;
    BuildContext ctx;
    ctx.file = prefab.file();
    ctx.prefabRootPending = true;
    std::size_t nodes = 0;
    ctx.nodeCount = &nodes;
    std::vector<std::function<void()>> fixups;
    // The number of siblings before the build lets the clean-up tell new nodes from old: with two
    // already there, the instance starts at index 2.
    std::size_t before = parent ? parent->childCount() : scene.rootCount();
    Node* root = nullptr;
    try {
        root = BuildNode(prefab.root(), scene, parent, ctx, fixups);
        root->SetPrefabName(prefab.name());
        // Kept inside the try block so that an unresolved reference also removes the instance.
        for (auto& f : fixups)
            f();
    } catch (...) {
        // Take the half-built instance out again; nothing in it has woken.
        Lifecycle::DiscardUnwoken(scene, parent, before);
        throw;
    }
    return root;
}

// Reads the file once and then answers from the cache. The returned reference holds until
// ResetBuildList.
const std::vector<std::string>& SceneLoader::BuildList() {
    auto& s = BL();
    if (!s.scenes) {
        const std::string file = "scenes/build.json";
        // Without its build list the folder is not a game's assets at all: say which folder it was.
        if (!std::filesystem::is_regular_file(Assets::root() / file))
            throw SceneLoadError("no game assets in '" + Assets::root().string() + "': " + file +
                                 " is missing");
        json top = ParseFile(file);
        BuildContext ctx;
        ctx.file = file;
        CheckKeys(ctx, "top level", top, {"scenes"});
        std::vector<std::string> scenes;
        try {
            scenes = FromJson<std::vector<std::string>>(top.at("scenes"));
        } catch (const std::exception& e) {
            FailAt(ctx, "scenes", e.what());
        }
        // Stored only when everything has succeeded, so a failed read leaves the cache empty and
        // the next call tries again.
        s.scenes = std::move(scenes);
    }
    return *s.scenes;
}

// Affects later builds only; an empty function leaves every slot unfilled.
void SceneLoader::SetSlotResolver(SlotResolver resolver) {
    Resolver() = std::move(resolver);
}

// Ends the life of the vector BuildList returned, so don't keep references to it across this call.
void SceneLoader::ResetBuildList() {
    BL().scenes.reset();
}

} // namespace NorvikEngine::Host
