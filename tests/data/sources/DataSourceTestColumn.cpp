/*
 * Implements the test column's few answers and turns the events of a data source into lines of
 * text. The constructor of DataSourceEventLog attaches one handler to each event it follows; a
 * handler formats the fields of its record and passes the line to Write, which checks the sender
 * and appends to the list given by the test. Lines then joins that list into one string for a
 * comparison.
 */
#include "data/sources/DataSourceTestColumn.h"

#include <gtest/gtest.h>

#include "core/events/ZDelegate.h"

namespace TestSupport {

// The base is built before type is set, and until then virtual calls do not reach this class. A
// test's type therefore counts only from the end of construction.
TestColumn::TestColumn(int sourceType, const QUuid& euid) : ZDataSourceFace<ZDataSource>(euid), type(sourceType) {}

// The flag is written whatever the answer is, so a test can also pair an answer of false with a
// flag of true.
bool TestColumn::QueryErrorState(bool& flag) const
{
    flag = errorStateFlag;
    return errorStateAnswer;
}

// An empty log gives an empty string, which is how tests state that nothing was raised. Two
// notices give "ErrorChanged | ErrorChanged".
std::string Lines(const QStringList& log)
{
    return log.join(QStringLiteral(" | ")).toStdString();
}

namespace {

// Words keep a logged flag apart from the type, unit and reason numbers in the same lines.
QString Bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The delegate shape for events that carry a record. The alias adds the reference itself, so Args
// is named without one.
template <class Args>
using Handler = ZTwoArgDelegate<DataSourceEventLog, DataSourceEventLog, ZData::IDataSource&, Args&>;

}  // namespace

// The log is held by reference and written from the handlers, so it must exist for as long as the
// source can still raise events to this object. What the source raised earlier is not in it.
DataSourceEventLog::DataSourceEventLog(ZData::IDataSource& source, QStringList& log) : m_source(source), m_log(log)
{
    using namespace ZData;
    using Self = DataSourceEventLog;
    source.DataSourceTypeChanging.AddHandler(Handler<ZDataSourceTypeChangingArgs>(this, &Self::OnTypeChanging));
    source.NameChanged.AddHandler(Handler<ZNameChangedEventArgs>(this, &Self::OnNameChanged));
    // This event passes the sender alone, so it needs the delegate with one argument instead of
    // the Handler alias.
    source.ChannelNameChanged.AddHandler(
        ZOneArgDelegate<Self, Self, IDataSource&>(this, &Self::OnChannelNameChanged));
    source.VisibilityChanged.AddHandler(Handler<ZVisibilityChangedEventArgs>(this, &Self::OnVisibilityChanged));
    source.DataSourceDeleted.AddHandler(Handler<ZDataSourceDeletedEventArgs>(this, &Self::OnDeleted));
    source.DataSourceUndeleted.AddHandler(Handler<ZDataSourceUndeletedEventArgs>(this, &Self::OnUndeleted));
    source.BaseUnitChanged.AddHandler(Handler<ZUnitChangedEventArgs>(this, &Self::OnBaseUnitChanged));
    source.DefaultUnitChanged.AddHandler(Handler<ZUnitChangedEventArgs>(this, &Self::OnDefaultUnitChanged));
    source.NumberFormatterChanged.AddHandler(
        Handler<ZNumberFormatterChangedEventArgs>(this, &Self::OnNumberFormatterChanged));
    source.NamingConventionChanged.AddHandler(
        Handler<ZNamingConventionEventArgs>(this, &Self::OnNamingConventionChanged));
    source.ShowUnitsChanged.AddHandler(Handler<ZMeasurementShowUnitsArgs>(this, &Self::OnShowUnitsChanged));
    source.ShowMeasurementSymbolChanged.AddHandler(
        Handler<ZShowMeasurementSymbolArgs>(this, &Self::OnShowSymbolChanged));
    source.ErrorChanged.AddHandler(Handler<ZErrorChangedEventArgs>(this, &Self::OnErrorChanged));
}

// A wrong sender fails the test without ending it, and the line is logged all the same, so the
// comparison in the test still shows the full order of events.
void DataSourceEventLog::Write(const ZData::IDataSource& sender, const QString& line)
{
    // Every event names the column it came from.
    EXPECT_EQ(&sender, &m_source) << line.toStdString();
    m_log << line;
}

void DataSourceEventLog::OnTypeChanging(ZData::IDataSource& sender, ZData::ZDataSourceTypeChangingArgs& args)
{
    Write(sender, QStringLiteral("DataSourceTypeChanging(%1,%2)").arg(args.dataSourceType).arg(Bool(args.finished)));
}

void DataSourceEventLog::OnNameChanged(ZData::IDataSource& sender, ZData::ZNameChangedEventArgs& args)
{
    Write(sender, QStringLiteral("NameChanged(%1,%2,%3)").arg(args.oldName, args.newName).arg(args.nameKind));
}

void DataSourceEventLog::OnChannelNameChanged(ZData::IDataSource& sender)
{
    Write(sender, QStringLiteral("ChannelNameChanged"));
}

void DataSourceEventLog::OnVisibilityChanged(ZData::IDataSource& sender, ZData::ZVisibilityChangedEventArgs& args)
{
    Write(sender, QStringLiteral("VisibilityChanged(%1,%2)").arg(Bool(args.oldVisibility), Bool(args.newVisibility)));
}

void DataSourceEventLog::OnDeleted(ZData::IDataSource& sender, ZData::ZDataSourceDeletedEventArgs& args)
{
    Write(sender, QStringLiteral("DataSourceDeleted(%1)").arg(Bool(args.keptForUndelete)));
}

void DataSourceEventLog::OnUndeleted(ZData::IDataSource& sender, ZData::ZDataSourceUndeletedEventArgs&)
{
    Write(sender, QStringLiteral("DataSourceUndeleted"));
}

void DataSourceEventLog::OnBaseUnitChanged(ZData::IDataSource& sender, ZData::ZUnitChangedEventArgs& args)
{
    Write(sender, QStringLiteral("BaseUnitChanged(%1,%2,%3)").arg(args.oldUnit).arg(args.newUnit).arg(args.reason));
}

void DataSourceEventLog::OnDefaultUnitChanged(ZData::IDataSource& sender, ZData::ZUnitChangedEventArgs& args)
{
    Write(sender, QStringLiteral("DefaultUnitChanged(%1,%2,%3)").arg(args.oldUnit).arg(args.newUnit).arg(args.reason));
}

void DataSourceEventLog::OnNumberFormatterChanged(ZData::IDataSource& sender,
                                                  ZData::ZNumberFormatterChangedEventArgs& args)
{
    // Only the fixed decimals of both formatters are shown. A change in another setting, such as
    // the output mode, appears as a line with two equal numbers.
    Write(sender, QStringLiteral("NumberFormatterChanged(%1,%2)")
                 .arg(args.oldFormatter.GetFixedDecimals())
                 .arg(args.newFormatter.GetFixedDecimals()));
}

void DataSourceEventLog::OnNamingConventionChanged(ZData::IDataSource& sender, ZData::ZNamingConventionEventArgs& args)
{
    // The new convention comes first here, while the lines for names, visibility, units and
    // formatters put the old value first. Expected strings have to follow this order.
    Write(sender, QStringLiteral("NamingConventionChanged(%1,%2)").arg(args.newConvention).arg(args.oldConvention));
}

void DataSourceEventLog::OnShowUnitsChanged(ZData::IDataSource& sender, ZData::ZMeasurementShowUnitsArgs& args)
{
    Write(sender, QStringLiteral("ShowUnitsChanged(%1)").arg(Bool(args.showUnits)));
}

void DataSourceEventLog::OnShowSymbolChanged(ZData::IDataSource& sender, ZData::ZShowMeasurementSymbolArgs& args)
{
    Write(sender, QStringLiteral("ShowMeasurementSymbolChanged(%1)").arg(Bool(args.showSymbol)));
}

void DataSourceEventLog::OnErrorChanged(ZData::IDataSource& sender, ZData::ZErrorChangedEventArgs&)
{
    Write(sender, QStringLiteral("ErrorChanged"));
}

}  // namespace TestSupport
