/*
 * Turns events into plain values that a test can compare. DataSetEventLog hooks itself to a
 * measurement in its constructor and appends one text line per event, so the order of events can
 * be checked as a list; DataSetDestructionCounter is hooked to single data sets through Watch and
 * only counts. Both pass themselves as the handler host of their delegates.
 */
#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/FakeDataMeasurement.h"

#include <QtCore/QStringList>

namespace TestSupport {

// Writes every data-set event of a measurement into a log: "Added <id>",
// "Deleted <id> kept|gone", "Undeleted <id>".
class DataSetEventLog : public ZEventHandlerHost {
public:
    // Only events raised after this point are logged, so the log has to exist before the data sets
    // whose addition it should report.
    explicit DataSetEventLog(ZData::IDataMeasurement& measurement)
    {
        measurement.ZDataSetAdded.AddHandler(
            ZTwoArgDelegate<DataSetEventLog, DataSetEventLog, ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs&>(
                this, &DataSetEventLog::OnAdded));
        measurement.ZDataSetDeleted.AddHandler(
            ZTwoArgDelegate<DataSetEventLog, DataSetEventLog, ZData::IDataMeasurement&,
                            ZData::ZDataSetDeletedEventArgs&>(this, &DataSetEventLog::OnDeleted));
        measurement.ZDataSetUndeleted.AddHandler(
            ZTwoArgDelegate<DataSetEventLog, DataSetEventLog, ZData::IDataMeasurement&,
                            ZData::ZDataSetUndeletedEventArgs&>(this, &DataSetEventLog::OnUndeleted));
    }

    // Keeps the first eight hex digits, so an id starting with f0000000-0000 becomes "f0000000".
    // Ids that agree in those digits can't be told apart in the log.
    static QString Name(const QUuid& id) { return id.toString(QUuid::WithoutBraces).left(8); }

    QStringList lines;

private:
    void OnAdded(ZData::IDataMeasurement&, ZData::ZDataSetAddedEventArgs& args)
    {
        lines.append(QStringLiteral("Added ") + Name(args.dataSetId));
    }
    void OnDeleted(ZData::IDataMeasurement&, ZData::ZDataSetDeletedEventArgs& args)
    {
        lines.append(QStringLiteral("Deleted ") + Name(args.dataSetId) +
                     (args.keptForUndelete ? QStringLiteral(" kept") : QStringLiteral(" gone")));
    }
    void OnUndeleted(ZData::IDataMeasurement&, ZData::ZDataSetUndeletedEventArgs& args)
    {
        lines.append(QStringLiteral("Undeleted ") + Name(args.dataSetId));
    }
};

// Counts the destruction of data sets it watches.
class DataSetDestructionCounter : public ZEventHandlerHost {
public:
    void Watch(ZDataSet& dataSet)
    {
        // The handler sits on the data set, not on its measurement, so a deletion that keeps the
        // object for undelete doesn't count.
        dataSet.DataSetDeleted.AddHandler(
            ZTwoArgDelegate<DataSetDestructionCounter, DataSetDestructionCounter, ZDataSet&,
                            ZData::ZDataSetDeletedEventArgs&>(this, &DataSetDestructionCounter::OnDestroyed));
    }

    int destroyed = 0;

private:
    void OnDestroyed(ZDataSet&, ZData::ZDataSetDeletedEventArgs&) { ++destroyed; }
};

}  // namespace TestSupport
