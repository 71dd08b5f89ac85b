#pragma once

#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/IDataMeasurement.h"
#include "data/measurements/independent/ZDataAssociationContainer.h"
#include "data/measurements/independent/ZIndexRows.h"
#include "data/sources/ZDataSource.h"
#include "data/sources/ZDataSourceFace.h"
#include "data/values/FixedIdentifiers.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <memory>
#include <deque>

class ZDataAssociation;

// The row-number column "Index": 1, 2, 3 ... for as many rows as the
// largest bound data set among the columns shown against it (1 when only
// constants or immediate calculations are). It stores nothing: its only data
// set (ZIndexRows, fixed id IndexDataSetID) computes every value from the
// row number at each call. It is no ZDataMeasurement and saves nothing.
//
// The repository's built-in column is persistent; further index columns are
// made for single consumers and take their names from the built-in one.
// Used on the data-engine thread; no lock.
class ZIndexMeasurement final : public ZDataSourceFace<ZDataSource, ZData::IDataMeasurement>,
                                public ZData::IIndependentMeasurement,
                                public ZDataAssociationContainer {
public:
    explicit ZIndexMeasurement(const QUuid& euid);
    // Removes every association, then announces its deletion.
    ~ZIndexMeasurement() override;

    // The rows of the index: the largest row count of the bound associated
    // data sets, else 1 with single-value sources, else 0. The settled count
    // leaves out pending values.
    unsigned GetRowCount() const;
    unsigned GetSettledRowCount() const;
    ZIndexRows& Rows() { return m_rows; }
    int GetAssociationCount() const { return static_cast<int>(m_associations.size()); }

    // ---- ZData::IDataSource ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 3; }
    int GetValueType() const override { return 1; }
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    void SetGenericTypeAndBaseUnit(int, int, bool, int) override {}
    void SetCustomGenericType(int, const QString&, int) override {}
    void SetShowChannelIDName(bool) override {}
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    int GetIndependentVariableTypes() const override { return ZIndexRows::IndexGroupType; }
    bool IsUserEditable() const override { return false; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 1.0; }
    void ResetAccuracyDefaults() override {}
    void SaveToXml(QDomElement&) const override {}
    bool LoadFromXml(const QDomElement&) override { return true; }
    // A column that is not persistent answers its names from the built-in
    // index column, when there is one.
    QString GetName(int kind, uint flags) const override;
    QString GetGenericTypeName() const override;
    QString GetMeasurementName() const override;
    QString GetLongName() const override;
    bool HasLongName(const QString& text) const override { return GetLongName() == text; }
    QString GetShortName() const override;
    QString GetSymbolName() const override;
    QString GetChannelIDName() const override;
    bool GetShowChannelIDName() const override;
    bool GetShowMeasurementSymbol() const override;

    // ---- ZData::IDataMeasurement: the own data set under IndexDataSetID ----
    bool PermitsDataSetRenaming() const override { return false; }
    bool HasData() const override { return false; }
    ZData::IDataRead* GetDataRead(const QUuid& dataSetId) override;
    ZData::IDataRead* GetDataReadForDataGroup(int dataGroupType) override;
    QUuid GetDataSetIDForDataGroup(int dataGroupType) const override;
    QUuid GetCurrentDataSetID() const override;
    ZData::IDataEdit* GetDataEdit(const QUuid&) override { return nullptr; }
    ZData::IDataInfo* GetDataSet(const QUuid& dataSetId) override;
    ZData::IDataInfo* FindDataSetByGroup(int dataGroupType, int dataGroupNumber) override;
    // The own data set, whatever the filter.
    void GetDataSetsOfGroupType(QList<ZData::IDataInfo*>& dataSets, int filter) override;
    void GetDataSetIDsOfGroupType(QList<QUuid>& ids, int filter) const override;
    int GetDataSetCount(int) const override { return 1; }
    // A ZIndexDataSetAdapter on this column.
    ZDataAdapter* CreateDataSetAdapter(const QUuid& dataSetId) override;
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    int GetIndependentVariableType() const override { return 2; }
    bool IsLive() const override { return true; }
    double GetSamplePeriod() const override { return 1.0; }
    bool IsDataSetLive(const QUuid&) const override { return true; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 2; }
    int GetIndependentVariable(QUuid&) const override { return 2; }
    double GetSamplePeriodForRate() const override { return 0.0; }
    bool UsesRecordedSampleRates() const override { return false; }
    double GetDataSetSampleRate(const QUuid&) const override { return 0.0; }
    // 0 to 10.
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;
    void SetNeverPreviews(bool) override {}
    void SetExpectsFramedData(bool) override {}
    void CreateDataSet(QUuid&, const QString&, int, int) override {}
    void GetOrCreateDataSet(int, int, const QUuid&) override {}
    bool KeepsOwnIndependentValues() const override { return false; }
    void SetDataSetSymbols(const QMap<QUuid, ZDataSymbol>&) override {}
    void ApplyPreferredColor(ColorValue) override {}
    ZData::IAggregateDataSetOwner* GetAggregateDataSetOwner() override { return nullptr; }
    bool QueryKindOption() const override { return false; }
    void SetKindOption(bool) override {}
    void SetCrossRunGroups(const QVector<int>&) override {}
    void UpdateCrossRunOptions(int, bool) override {}
    void AddDataSet(ZDataSet*) override {}
    void EnsureSpecialDataSets() override {}

    // ---- ZData::IIndependentMeasurement ----
    int GetIndependentKind() const override { return IndexKind; }
    // A measurement column is followed through a driving association (no
    // check for one already there); a constant or immediate calculation is
    // listed once; anything else is ignored.
    void AddAssociation(const ZDataToken& token) override;
    // The first match goes; nothing when none matches.
    void RemoveAssociation(const ZDataToken& token) override;
    // Rebinds the first association of that column bound to the token's data set.
    void UpdateAssociationDataSet(const ZDataToken& token, const QUuid& dataSetId) override;
    // Accepted like the other independent columns' batch mode, and empty:
    // the rows are counted at every call, so nothing waits for the end.
    void BeginBatchUpdate() {}
    void EndBatchUpdate() {}

    // ---- ZDataAssociationContainer: only a deleted source matters ----
    void OnAssociatedBaseUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZUnitChangedEventArgs&) override {}
    void OnAssociatedDefaultUnitChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                        ZData::ZUnitChangedEventArgs&) override {}
    void OnAssociatedDataSetAdded(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetDeleted(ZDataAssociation&, ZData::ZDataSetDeletedEventArgs&) override {}
    void OnAssociatedDataSetUndeleted(ZDataAssociation&, ZData::ZDataSetUndeletedEventArgs&) override {}
    void OnAssociatedDataSetReplaced(ZDataAssociation&, ZData::ZDataSetAddedEventArgs&) override {}
    void OnAssociatedDataSetsTrackRunsChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                              ZData::ZDataSetsTrackRunsChangedEventArgs&) override {}
    void OnAssociatedSingletonValueChanged(ZDataAssociation&, ZData::IDataMeasurement&,
                                           ZData::ZDataSetSingletonValueChangedEventArgs&) override {}
    void OnAssociatedTrialAdded(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialDeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    void OnAssociatedTrialUndeleted(ZDataAssociation&, ZData::ITrialMeasurement&, ZData::TrialEventArgs&) override {}
    // Removes and deletes that association.
    void OnAssociationReleased(ZDataAssociation& association, ZData::IDataMeasurement&,
                               ZData::ZDataSourceDeletedEventArgs&) override;
    void OnAssociatedSourceUndeleted(ZDataAssociation&, ZData::IDataMeasurement&,
                                     ZData::ZDataSourceUndeletedEventArgs&) override {}
    void OnAssociatedDataChanged(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedDataResync(ZDataAssociation&, ZDataSet&, ZData::ZDataChangedEventArgs&) override {}
    void OnAssociatedRefillBegun(ZDataAssociation&, ZDataSet&) override {}
    void OnAssociatedRefillEnded(ZDataAssociation&, ZDataSet&) override {}

private:
    bool IsOwnDataSet(const QUuid& dataSetId) const { return dataSetId == IndexDataSetID; }
    // The built-in index column that a non-persistent one takes its names
    // from; null for the persistent one and when there is none.
    const ZData::IDataSource* NameMaster() const;
    // The master's answer to the question, else the own one.
    template <class Answer>
    Answer AnswerFromMaster(Answer (ZData::IDataSource::*question)() const, Answer own) const;
    template <class Count>
    unsigned CountRows(Count count) const;
    void RemoveAssociationAt(std::size_t index);

    ZIndexRows m_rows;
    // A deque: columns leave mostly in registry order, the order they were
    // associated in, so a release takes the front without moving the rest.
    std::deque<std::unique_ptr<ZDataAssociation>> m_associations;
    // Constants and immediate calculations shown against the index: they
    // have no data sets but still make one row (a set: a workbook adds
    // thousands, each asking whether it is already shown).
    QSet<QUuid> m_singleValueSources;
};
