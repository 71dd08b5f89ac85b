#pragma once

#include "core/events/ZEvent.h"
#include "data/bundles/base/IDataBundle.h"
#include "data/bundles/selections/ZSelectionManager.h"
#include "data/inputs/ZDataInput.h"

// Raises a bundle face's selection event once for every input, in the order
// given, whose data are the task's selection's (same source and data set);
// nothing without subscribers.
template <class Args, class Inputs>
void PassOnSelectionTask(ZData::IDataBundle& face, ZEvent<ZData::IDataBundle&, Args&>& event, Args& args,
                         const Inputs& inputs)
{
    if (event.HandlerCount() == 0)
        return;
    for (const ZDataInput* input : inputs) {
        if (input != nullptr && ZSelectionManager::TokensMatch(input->GetSourceToken(), args.selection.GetDataToken()))
            event.Raise(face, args);
    }
}
