/*
 * Provides a data source column with adjustable answers and a recorder for its events. A test sets
 * the public fields of TestColumn, attaches a DataSourceEventLog to the column and a string list,
 * acts on the column, and compares the list, often joined by Lines. The remaining overrides give
 * fixed answers of a valid column without data, runs or expression.
 */
#pragma once

#include <QtCore/QStringList>

#include <string>

#include "core/events/ZEventHandlerHost.h"
#include "data/sources/ZDataSourceFace.h"
#include "data/values/DataSourceTypes.h"

namespace TestSupport {

// A column whose type and permission answers the test sets.
class TestColumn : public ZDataSourceFace<ZDataSource> {
public:
    // Without an id each column gets a new random one, so two columns in a test do not share an
    // identity unless the test asks for it.
    explicit TestColumn(int type = ZDataSourceType::UserEnteredData, const QUuid& euid = QUuid::createUuid());

    // Read on every call of GetDataSourceType. Assigning it changes the answer at once and raises
    // no event.
    int type;
    // Everything is permitted at first; a test clears the one permission its case is about.
    bool allowsCustomUnits = true;
    bool canChangeGenericType = true;
    bool canChangeBaseUnit = true;
    // QueryErrorState's answer and flag.
    bool errorStateAnswer = false;
    bool errorStateFlag = false;

    int GetDataSourceType() const override { return type; }
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 0; }
    bool AllowsCustomUnits() const override { return allowsCustomUnits; }
    bool CanChangeGenericType(int, int, bool) const override { return canChangeGenericType; }
    bool CanChangeBaseUnit() const override { return canChangeBaseUnit; }

    bool IsValid() const override { return true; }
    bool QueryErrorState(bool& flag) const override;
    int GetIndependentVariableTypes() const override { return 0; }
    bool HasDataSets() const override { return false; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }

    using ZDataSource::SetAuxiliaryId1;
};

// Writes one line per event of a column's face into a shared log, in the
// order raised, with the record's fields: "BaseUnitChanged(-1,256,0)".
class DataSourceEventLog final : public ZEventHandlerHost {
public:
    // The column and the list must be declared before the log object, which keeps references to
    // both.
    DataSourceEventLog(ZData::IDataSource& source, QStringList& log);

private:
    void OnTypeChanging(ZData::IDataSource&, ZData::ZDataSourceTypeChangingArgs& args);
    void OnNameChanged(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args);
    void OnChannelNameChanged(ZData::IDataSource&);
    void OnVisibilityChanged(ZData::IDataSource&, ZData::ZVisibilityChangedEventArgs& args);
    void OnDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args);
    void OnUndeleted(ZData::IDataSource&, ZData::ZDataSourceUndeletedEventArgs& args);
    void OnBaseUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args);
    void OnDefaultUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args);
    void OnNumberFormatterChanged(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs& args);
    void OnNamingConventionChanged(ZData::IDataSource&, ZData::ZNamingConventionEventArgs& args);
    void OnShowUnitsChanged(ZData::IDataSource&, ZData::ZMeasurementShowUnitsArgs& args);
    void OnShowSymbolChanged(ZData::IDataSource&, ZData::ZShowMeasurementSymbolArgs& args);
    void OnErrorChanged(ZData::IDataSource&, ZData::ZErrorChangedEventArgs& args);

    void Write(const ZData::IDataSource& sender, const QString& line);

    // Used only to compare its address with that of the sender.
    ZData::IDataSource& m_source;
    // Several event logs may write to the same list, which then shows the events of different
    // columns in the order they were raised.
    QStringList& m_log;
};

// The log as one readable line, for comparisons whose failures must be read.
std::string Lines(const QStringList& log);

}  // namespace TestSupport
