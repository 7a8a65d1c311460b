// Builds record lists by hand, with the layout the game side sends: a 16-byte header entry, then
// one 16-byte entry (type id, record address) per item.
#pragma once

#include <vector>

#include "norvik/norvik_records_core.h"

class RecordList {
public:
    RecordList& Add(int typeId, void* record) {
        items.push_back(NativeCollectionItem{typeId, 0, record});
        return *this;
    }
    /// Address of entry 0, as passed with commands 0 and 4.
    void* Data() {
        entries.assign(items.size() + 1, NativeCollectionItem{0, 0, nullptr});
        entries[0].TypeId = static_cast<int32_t>(items.size()); // the count, at offset 0 of the header
        for (size_t i = 0; i < items.size(); ++i) {
            entries[i + 1] = items[i];
        }
        return entries.data();
    }

private:
    std::vector<NativeCollectionItem> items;
    std::vector<NativeCollectionItem> entries;
};
