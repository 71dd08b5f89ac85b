/*
 * Subscribes to four events of a reader and turns each notice into a list entry or a count, which
 * a test reads after it has triggered something.
 */
#include "data/adapters/ChangeRecorder.h"

#include "core/events/ZDelegate.h"

namespace AdapterTests {

using ZData::IDataRead;

ChangeRecorder::ChangeRecorder(IDataRead& reader)
{
    // The delegates are bound to this very object, so notices reach the recorder that subscribed
    // and not a copy of it.
    reader.DataChanged.AddHandler(ZTwoArgDelegate<ChangeRecorder, ChangeRecorder, IDataRead&,
                                                  ZData::ZDataChangedEventArgs&>(this, &ChangeRecorder::OnChanged));
    reader.DataStartTimeChanged.AddHandler(
        ZTwoArgDelegate<ChangeRecorder, ChangeRecorder, IDataRead&, ZData::ZDataStartTimeChangedEventArgs&>(
            this, &ChangeRecorder::OnStartTime));
    reader.FillStarted.AddHandler(
        ZOneArgDelegate<ChangeRecorder, ChangeRecorder, IDataRead&>(this, &ChangeRecorder::OnFillStarted));
    reader.FillCompleted.AddHandler(
        ZOneArgDelegate<ChangeRecorder, ChangeRecorder, IDataRead&>(this, &ChangeRecorder::OnFillCompleted));
}

void ChangeRecorder::OnChanged(IDataRead&, ZData::ZDataChangedEventArgs& args)
{
    // The fields are copied because the args belong to the raiser; in
    // FakeSourceAdapter::RaiseChange they are a local that is gone afterwards.
    changes.append({args.firstIndex, args.lastIndex, args.changeKind, args.rebuild});
}

void ChangeRecorder::OnStartTime(IDataRead&, ZData::ZDataStartTimeChangedEventArgs& args)
{
    startTimes.append(args.startTime);
}

void ChangeRecorder::OnFillStarted(IDataRead&)
{
    ++fillsStarted;
}

void ChangeRecorder::OnFillCompleted(IDataRead&)
{
    ++fillsCompleted;
}

}  // namespace AdapterTests
