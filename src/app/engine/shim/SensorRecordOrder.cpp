/*
 * Sorts by building a key for each record, ordering the key and record pairs, and writing the
 * pointers back into the same list. Null records and records without a sensor are kept and sort as
 * having no interface.
 */
#include "app/engine/shim/SensorRecordOrder.h"

#include "app/engine/shim/QLSRecords.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

constexpr int kOnBoardSensorInterfaceType = 23;

// The numeric values are the sort order, since the place is the first element compared in the key.
enum SensorRecordPlace { OnInterface = 0, WithoutInterface = 1, OnBoard = 2 };

Drosk::IInterface* InterfaceOfRecord(const QLSSensor* record)
{
    return record != nullptr && record->sensor != nullptr ? record->sensor->GetInterface() : nullptr;
}

}  // namespace

void SortSensorRecords(QList<QLSSensor*>& records)
{
    // place, interface type, first position of the interface, display order
    using SortKey = std::tuple<int, int, int, int>;
    std::vector<Drosk::IInterface*> interfaces;
    std::vector<std::pair<SortKey, QLSSensor*>> keyed;
    keyed.reserve(static_cast<size_t>(records.size()));
    for (QLSSensor* record : records) {
        Drosk::IInterface* interface = InterfaceOfRecord(record);
        if (interface == nullptr) {
            keyed.push_back({{WithoutInterface, 0, 0, 0}, record});
            continue;
        }
        auto found = std::find(interfaces.begin(), interfaces.end(), interface);
        // For a new interface this equals the list's size, the index it gets when appended next.
        // Records on interfaces A, B, A of one type get 0, 1, 0 and sort as A, A, B.
        const int position = static_cast<int>(found - interfaces.begin());
        if (found == interfaces.end())
            interfaces.push_back(interface);
        const int type = interface->GetType();
        const int place = type == kOnBoardSensorInterfaceType ? OnBoard : OnInterface;
        const int order = interface->HasSensorDisplayOrder() ? record->sensor->GetChannelOrder() : 0;
        keyed.push_back({{place, type, position, order}, record});
    }
    // Compares the keys alone; comparing whole pairs would order ties by pointer value.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& first, const auto& second) { return first.first < second.first; });
    for (int i = 0; i < records.size(); ++i)
        records[i] = keyed[static_cast<size_t>(i)].second;
}
