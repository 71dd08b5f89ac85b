#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZComputedColumnFace.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/measurements/independent/ZIndependentColumnFace.h"
#include "data/measurements/independent/ZIndependentMeasurement.h"
#include "data/values/ZDataSymbol.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace ZData {
class IDataSource;
class ZDataSourceDeletedEventArgs;
class ZMeasurementShowUnitsArgs;
class ZNameChangedEventArgs;
class ZNamingConventionEventArgs;
class ZNumberFormatterChangedEventArgs;
class ZUnitChangedEventArgs;
}  // namespace ZData

// The time column and, with the date-time flag, the date-time column: the
// axis every recorded run is plotted against. Its live data set (the monitor
// data set, run number -2) exists from construction.
//
// Two roles. The master columns are the repository's built-in ones: visible,
// saved, their live data set on index caches, and the monitor run row
// "!Auto!" in the parameter store. A follower serves one consumer with its
// own axis: hidden, not saved, answering names, units, accuracy and format
// from its master and repeating the master's naming and format events; it
// follows its master whenever it has no other association. A follower
// relies on its master outliving it.
class ZTimeMeasurement final
    : public ZFixedSettingsColumnFace<ZIndependentColumnFace<ZDataMeasurementFace<ZIndependentMeasurement>>> {
public:
    // The monitor run's number.
    static constexpr int LiveRunNumber = -2;
    // The interval of a follower's live data set.
    static constexpr double FollowerPeriod = 0.1;

    // A master column.
    ZTimeMeasurement(const QUuid& euid, bool dateTime);
    // A follower of the master.
    ZTimeMeasurement(const QUuid& euid, bool dateTime, ZTimeMeasurement* master);
    ~ZTimeMeasurement() override;

    // The monitor run's name for the masters made from now on.
    static void SetLiveRunName(const QString& name);
    static QString GetLiveRunName();

    bool IsDateTime() const { return m_dateTime; }
    // A follower without associations follows every data set of its master.
    void AssociateWithMaster();
    // A column holding no data set besides its live one makes one for the
    // first data set its first association follows (its group, number and
    // storage kind); nothing while its data sets are suspended.
    void EnsureInitialDataSet();

    // ---- Fixed answers ----
    int GetDataSourceType() const override;
    int GetIndependentVariableType() const override { return 1; }
    // The row index is the time column's own independent variable.
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 2; }
    int GetIndependentVariable(QUuid&) const override { return 2; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return true; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    ZData::IDataEdit* GetDataEdit(const QUuid&) override { return nullptr; }
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;
    double GetSamplePeriodForRate() const override { return GetDefaultAccuracy(); }
    double GetResolution() const override { return ComputeResolution(); }

    // ---- Overrides ----
    // Also the display range 0 to 10 and, for a master, its names again.
    void ResetAccuracyDefaults() override;
    // NumberFormatterChanged follows even when nothing changed.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override;
    // A master adds one "DataSetAttributes" per saved data set.
    void SaveToXml(QDomElement& element) const override;
    // The symbols read wait for the data sets of their group numbers.
    bool LoadFromXml(const QDomElement& element) override;
    // A recorded time axis keeps explicit values.
    void SetRecordingDataSet(const QUuid& dataSetId, int state) override;
    // The live data set is not announced.
    void RaiseDataSetAdded(ZData::ZDataSetAddedEventArgs& args) override;

    // Symbols read from XML that wait for their data sets, by group number.
    const QMap<int, ZDataSymbol>& PendingDataSetSymbols() const { return m_pendingSymbols; }

protected:
    void OnAssociationAdding(ZDataAssociation& association) override;
    void OnAssociationRemoved(ZDataAssociation& association, bool final) override;
    void OnDataSetCreated(ZDataSet& set, int groupNumber) override;

private:
    void Initialize();
    void InitializeMasterNames();
    // The names and symbol of a master: the registry's translations of their
    // keys, the keys themselves without one.
    void ApplyTranslatedNames();
    void EnsureLiveRun() const;
    void MakeLiveDataSet();
    ZTimeMeasurement* Master() const;
    ZDataToken MasterToken() const;
    void SubscribeToMaster(bool subscribe);
    void UnsubscribeFromMaster();

    void OnMasterNameChanged(ZData::IDataSource&, ZData::ZNameChangedEventArgs& args);
    void OnMasterDeleted(ZData::IDataSource&, ZData::ZDataSourceDeletedEventArgs& args);
    void OnMasterUnitChanged(ZData::IDataSource&, ZData::ZUnitChangedEventArgs& args);
    void OnMasterNumberFormatterChanged(ZData::IDataSource&, ZData::ZNumberFormatterChangedEventArgs& args);
    void OnMasterNamingConvention(ZData::IDataSource&, ZData::ZNamingConventionEventArgs& args);
    void OnMasterShowUnits(ZData::IDataSource&, ZData::ZMeasurementShowUnitsArgs& args);

    bool m_dateTime;
    bool m_subscribedToMaster = false;
    QMap<int, ZDataSymbol> m_pendingSymbols;
};
