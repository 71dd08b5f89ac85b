#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/adapters/ZDataAdapter.h"
#include "data/datasets/ZDataChangedEventArgs.h"

#include <QtCore/QVector>

namespace ExperimentTestSupport {

// Records what an adapter raises downstream: its change notices and how
// often readers were told to read afresh (FillStarted) and that the data is
// complete (FillCompleted).
class AdapterNoticeRecorder : public ZEventHandlerHost {
public:
    explicit AdapterNoticeRecorder(ZDataAdapter& adapter)
    {
        adapter.DataChanged.AddHandler(ChangedDelegate(this, &AdapterNoticeRecorder::OnChanged));
        adapter.FillStarted.AddHandler(FillDelegate(this, &AdapterNoticeRecorder::OnStarted));
        adapter.FillCompleted.AddHandler(FillDelegate(this, &AdapterNoticeRecorder::OnCompleted));
    }

    QVector<ZData::ZDataChangedEventArgs> changes;
    int resets = 0;
    int completions = 0;

private:
    using ChangedDelegate = ZTwoArgDelegate<AdapterNoticeRecorder, AdapterNoticeRecorder, ZData::IDataRead&,
                                            ZData::ZDataChangedEventArgs&>;
    using FillDelegate = ZOneArgDelegate<AdapterNoticeRecorder, AdapterNoticeRecorder, ZData::IDataRead&>;

    void OnChanged(ZData::IDataRead&, ZData::ZDataChangedEventArgs& args) { changes.append(args); }
    void OnStarted(ZData::IDataRead&) { ++resets; }
    void OnCompleted(ZData::IDataRead&) { ++completions; }
};

}  // namespace ExperimentTestSupport
