/*
 * Declares a listener that attaches to a reader when constructed and gathers its notices in public
 * members for tests to inspect.
 */
#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/IDataRead.h"

#include <QtCore/QList>

namespace AdapterTests {

// Hears the change notices, start-time notices and fill notices an adapter
// raises.
class ChangeRecorder : public ZEventHandlerHost {
public:
    explicit ChangeRecorder(ZData::IDataRead& reader);

    struct Change {
        qint32 first;
        qint32 last;
        qint32 kind;
        bool rebuild;
    };
    // Kept in order of arrival and not cleared by the recorder, so a test with several steps must
    // clear it or count from the earlier size.
    QList<Change> changes;
    QList<QDateTime> startTimes;
    int fillsStarted = 0;
    int fillsCompleted = 0;

private:
    void OnChanged(ZData::IDataRead& sender, ZData::ZDataChangedEventArgs& args);
    void OnStartTime(ZData::IDataRead& sender, ZData::ZDataStartTimeChangedEventArgs& args);
    void OnFillStarted(ZData::IDataRead& sender);
    void OnFillCompleted(ZData::IDataRead& sender);
};

}  // namespace AdapterTests
