// A recording stand-in for the engine's world exports: every call the world makes is logged with
// its argument, and record lists are decoded while the command runs (as the engine would).
#pragma once

#include "bridge/EngineApi.h"
#include "bridge/NativeCollection.h"

#include "norvik_engine.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace BridgeTest {

struct Call {
    std::string name;
    int code = -1;          ///< SortData code
    float value = 0.0f;     ///< float argument
    std::int32_t id = 0;    ///< id carried by commands 1, 5, 6, 7 and item 0 of lists
    std::vector<int> types; ///< type ids of a record list's items
    d_set_position_data position{};
    std::vector<float> materials; ///< command 3: the entries, five floats each
};

class RecordingEngine {
public:
    RecordingEngine() {
        previous_ = NorvikEngine::Bridge::EngineApi::Install(Table());
        Active() = this;
    }
    ~RecordingEngine() {
        NorvikEngine::Bridge::EngineApi::Install(previous_);
        Active() = nullptr;
    }

    std::vector<Call> calls;
    /// The message with which the engine refuses a command ("" accepts it).
    std::function<std::string(const Call&)> refuse;

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Call& c : calls)
            names.push_back(c.code >= 0 ? "SortData" + std::to_string(c.code) : c.name);
        return names;
    }
    std::vector<Call> Commands(int code) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.code == code)
                out.push_back(c);
        return out;
    }

private:
    static RecordingEngine*& Active() {
        static RecordingEngine* active = nullptr;
        return active;
    }
    static void Log(const char* name, float value = 0.0f) {
        Call c;
        c.name = name;
        c.value = value;
        Active()->calls.push_back(c);
    }
    static void Sort(std::int32_t code, void* record) {
        Call c;
        c.name = "SortData";
        c.code = code;
        if (code == 0 || code == 4) {
            auto* entries = static_cast<const NativeCollectionItem*>(record);
            int count = entries[0].TypeId;
            for (int i = 1; i <= count; ++i)
                c.types.push_back(entries[i].TypeId);
            if (count > 0)
                std::memcpy(&c.id, entries[1].Data, 4);
        } else if (code == 1 || code == 5 || code == 6) {
            std::memcpy(&c.id, record, 4);
        } else if (code == 7) {
            std::memcpy(&c.position, record, sizeof(d_set_position_data));
            c.id = c.position.id;
        } else if (code == 3) {
            auto* list = static_cast<const d_material_list_data*>(record);
            auto* floats = static_cast<const float*>(list->entries);
            c.materials.assign(floats, floats + 5 * list->count);
        }
        Active()->calls.push_back(c);
        if (Active()->refuse)
            if (std::string why = Active()->refuse(c); !why.empty())
                Active()->lastError_ = why;
    }
    static NorvikEngine::Bridge::EngineApi Table() {
        return {[] { Log("RunTimer1"); },
                [] { Log("RunTimer2"); },
                [](float dt) { Log("ConvertValue", dt); },
                [](float dt) { Log("ConvertValue2", dt); },
                [] { Log("StopTimer"); },
                [](float s) { Log("SetValueS1", s); },
                &Sort,
                [] { return Active()->lastError_.c_str(); },
                [] { Active()->lastError_.clear(); },
                nullptr}; // no scenery to cast rays into
    }
    NorvikEngine::Bridge::EngineApi previous_{};
    std::string lastError_;
};

} // namespace BridgeTest
