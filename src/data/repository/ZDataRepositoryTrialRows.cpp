#include "data/repository/ZDataRepository.h"

#include "core/events/EventSubscription.h"
#include "core/events/ZDelegate.h"
#include "data/parameters/ZDataParameterManager.h"
#include "data/parameters/ZDataParameterValueChangedEventArgs.h"

namespace {

constexpr int TrialRowKind = 2048;

using TrialRowDelegate = ZTwoArgDelegate<ZDataRepository, ZDataRepository, ZData::IDataParameterControl&,
                                         ZData::ZDataParameterValueChangedEventArgs&>;

}  // namespace

void ZDataRepository::FollowTrialRows(bool follow)
{
    ZDataParameterManager* manager = GetDataParameterManager();
    if (manager == nullptr)
        return;
    const TrialRowDelegate handler(this, &ZDataRepository::OnTrialRowValueChanged);
    // Never twice: a second Create of a half-made repository follows once.
    manager->ZDataParameterValueChanged.RemoveHandler(handler);
    SetSubscribed(manager->ZDataParameterValueChanged, handler, follow);
}

void ZDataRepository::OnTrialRowValueChanged(ZData::IDataParameterControl& manager,
                                             ZData::ZDataParameterValueChangedEventArgs& args)
{
    // A preset names no row, and a trial being made is announced whole by
    // TrialAdded.
    if (args.groupKind != TrialRowKind || args.rowID.isNull() || m_creatingTrial)
        return;
    const int number = args.rowNumber != 0 ? args.rowNumber : static_cast<int>(manager.GetTrialNumber(args.rowID));
    RaiseTrialEvent(TrialRowChanged, args.rowID, number, false);
}
