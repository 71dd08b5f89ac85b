#pragma once

#include "core/events/ZEventArgs.h"
#include "data/bundles/selections/ZSelectionEventArgs.h"
#include "data/values/ZDataToken.h"

#include <memory>

// A selection change a bundle passes on to its kind on a later tick of its
// task timer, with a copy of the event that caused it.
class ZUpdateAlignedDataAttributeTaskArgs : public ZEventArgs {
public:
    // Actions.
    static constexpr int Added = 1;
    static constexpr int Updated = 2;
    static constexpr int Activated = 3;
    static constexpr int Deactivated = 4;
    static constexpr int Removed = 5;

    ZUpdateAlignedDataAttributeTaskArgs(const ZDataToken& token, int first, int last, int action,
                                        std::unique_ptr<ZData::ZSelectionEventArgs> event)
        : token(token), firstIndex(first), lastIndex(last), action(action), event(std::move(event))
    {
    }

    // Same token (EUID, data set, unit), range and action.
    bool SameTaskAs(const ZUpdateAlignedDataAttributeTaskArgs& other) const
    {
        return token.GetEUID() == other.token.GetEUID() && token.GetDataSetID() == other.token.GetDataSetID() &&
               token.GetUnitType() == other.token.GetUnitType() && firstIndex == other.firstIndex &&
               lastIndex == other.lastIndex && action == other.action;
    }

    ZDataToken token;
    // -1 when not given.
    int firstIndex;
    int lastIndex;
    int action;
    // A ZSelectionUpdatedEventArgs for an update.
    std::unique_ptr<ZData::ZSelectionEventArgs> event;
};
