#pragma once

#include "data/adapters/ZDataAdapterTypes.h"
#include "data/adapters/ZDataSetAdapter.h"
#include "data/analysis/IDataStats.h"
#include "data/bundles/base/IInputOwner.h"
#include "data/calculated/ICommonCalculationSource.h"
#include "data/calculator/expressions/NeutralCalculationExpression.h"
#include "data/datasets/ZDataSet.h"
#include "data/inputs/ZDataInput.h"
#include "data/inputs/ZDataInputEventArgs.h"
#include "data/inputs/ZDataInputSources.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/storage/StagingFolder.h"
#include "data/values/DataSourceTypes.h"
#include "experiment/IFrameRange.h"

#include <gtest/gtest.h>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <memory>

namespace InputTests {

// The bundle an input reports to: records every notice by name, with the
// records that matter to the tests.
class FakeInputOwner final : public IInputOwner {
public:
    void OnInputDataSetAdded(ZDataInput&, ZData::ZDataSetAddedEventArgs&) override { Note("DataSetAdded"); }
    void OnInputDataSetDeleted(ZDataInput&, ZData::ZDataSetDeletedEventArgs&) override { Note("DataSetDeleted"); }
    void OnInputUnitChanged(ZDataInput&, ZData::ZUnitChangedEventArgs&) override { Note("UnitChanged"); }
    void OnInputDataSourceDeleted(ZDataInput&, ZData::ZDataSourceDeletedEventArgs&) override
    {
        Note("DataSourceDeleted");
    }
    void OnInputDataSourceTypeChanging(ZDataInput&, ZData::ZDataSourceTypeChangingArgs&) override
    {
        Note("DataSourceTypeChanging");
    }
    void OnInputDataChanged(ZDataInput&, ZData::ZDataChangedEventArgs& args) override
    {
        Note("DataChanged");
        changeKinds.append(args.changeKind);
    }
    void OnInputEdited(ZDataInput&, ZData::ZDataChangedEventArgs&) override { Note("Edited"); }
    void OnInputLiveStarted(ZDataInput&) override { Note("LiveStarted"); }
    void OnInputLiveStopped(ZDataInput&) override { Note("LiveStopped"); }
    void OnInputDataTypeChanged(ZDataInput&, ZData::ZDataTypeChangedEventArgs&) override { Note("DataTypeChanged"); }
    void OnInputStatsChanged(ZDataInput&, ZData::ZDataStatsEventArgs& args) override
    {
        Note("StatsChanged");
        statistics.append(args);
    }
    void OnInputNumberFormatterChanged(ZDataInput&, ZData::ZInputNumberFormatterChangedEventArgs& args) override
    {
        Note("NumberFormatterChanged");
        formatterNotices.append(args);
    }
    void OnInputSingletonValueChanged(ZDataInput&, ZData::ZDataSetSingletonValueChangedEventArgs&) override
    {
        Note("SingletonValueChanged");
    }
    void OnInputIndependentVariableTypeChanged(ZDataInput&, ZData::ZIndependentVariableTypeChangedEventArgs&) override
    {
        Note("IndependentVariableTypeChanged");
    }
    void OnInputErrorOptionsChanged(ZDataInput&, ZData::ZErrorOptionsChangedEventArgs& args) override
    {
        Note("ErrorOptionsChanged");
        errorNotices.append(args);
    }
    void SetIndependentSources(const QList<ZData::IIndependentMeasurement*>&) override {}
    int GetGenericTokenMode() const override { return 1; }
    bool IsAlignmentIdle() const override { return alignmentIdle; }
    bool HasSelections() const override { return false; }
    QUuid ResolveErrorDataSetToken(int, int, const ZDataToken&) override { return resolvedErrorDataSet; }

    QStringList notices;
    QList<qint32> changeKinds;
    QList<ZData::ZDataStatsEventArgs> statistics;
    QList<ZData::ZInputNumberFormatterChangedEventArgs> formatterNotices;
    QList<ZData::ZErrorOptionsChangedEventArgs> errorNotices;
    bool alignmentIdle = true;
    QUuid resolvedErrorDataSet;

private:
    void Note(const char* name) { notices.append(QString::fromLatin1(name)); }
};

// A measurement column with data sets made from counting points (value ten
// times the index, independent value the index), which raises its events
// when the test asks. Its use count is the ZDataSource's.
class FakeMeasurement : public ZDataMeasurementFace<ZDataMeasurement>,
                        public ZData::IUserEnteredDataMeasurement {
public:
    explicit FakeMeasurement(int sourceType = ZDataSourceType::SensorMeasurement);
    ~FakeMeasurement() override;

    // The face's forms stay callable beside the test's own.
    using ZDataMeasurementFace<ZDataMeasurement>::AddDataSet;
    using ZDataMeasurementFace<ZDataMeasurement>::RaiseDataSetAdded;
    using ZDataMeasurementFace<ZDataMeasurement>::RaiseDataSetDeleted;

    // Adds a data set of count counting points with the given independent-
    // variable type (1 time: ordered), and answers its id.
    QUuid AddDataSet(int count, int independentVariableType = 1, const QUuid& id = QUuid::createUuid());
    // A data set of count evenly spaced points: independent values 0, 1, ...
    // and dependent values 0, spacing, 2 spacing, ...
    QUuid AddEvenDataSet(unsigned count, double spacing);
    ZDataSet* DataSet(const QUuid& id) const;
    // Takes a data set the test made; it is kept under its own id.
    QUuid AdoptDataSet(std::unique_ptr<ZDataSet> dataSet);

    // The column's own setters raise its unit, number-format and accuracy
    // notices; these raise the others.
    void RaiseDataSetAdded(const QUuid& id);
    void RaiseDataSetDeleted(const QUuid& id);
    void RaiseSourceDeleted();
    void RaiseTypeChanging();
    void RaiseSingletonValueChanged();
    void RaiseIndependentVariableTypeChanged();
    void RaiseDataTypeChanged();

    int GetDataSourceType() const override { return sourceType; }
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return valueType; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    bool IsValid() const override { return valid; }
    bool QueryErrorState(bool&) const override { return false; }
    int GetIndependentVariableTypes() const override { return 1; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return true; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 0.0; }
    bool PermitsDataSetRenaming() const override { return false; }
    // Announces a new format like a column that follows its hardware does.
    int SetNumberFormatter(const ZNumberFormatter& formatter) override
    {
        return ZDataSource::SetNumberFormatter(formatter);
    }

    // The user-entered face's operations play no part in the inputs' tests.
    void CreateDataSetForNumber(QUuid&, const QString&, unsigned) override {}
    ZData::IDataInfo* CreateNextDataSet(QUuid&, const QString&) override { return nullptr; }
    void DeleteUserDataSet(const QUuid&, bool) override {}
    void UndeleteUserDataSet(const QUuid&) override {}
    void SetDataType(int) override {}
    void SetDataSetsTrackRuns(bool) override {}
    void SetDataSetCreationFollowsRuns(bool) override {}
    void SetDataSetDeletionFollowsRuns(bool) override {}
    void SetNewDataSetCopiesPriorDataSet(bool) override {}
    bool GetDataSetCreationFollowsRuns() const override { return true; }
    bool GetDataSetDeletionFollowsRuns() const override { return false; }
    bool GetNewDataSetCopiesPriorDataSet() const override { return false; }

    ZData::IDataRead* GetDataRead(const QUuid& dataSetId) override;
    QUuid GetCurrentDataSetID() const override { return currentDataSet; }
    ZData::IDataInfo* GetDataSet(const QUuid& dataSetId) override;
    ZDataSetAdapter* CreateDataSetAdapter(const QUuid& dataSetId) override;
    qint32 GetIndependentVariableType() const override { return independentVariableType; }
    qint32 GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const override;
    qint32 GetIndependentVariable(QUuid& sourceId) const override;
    ZDataResultCode GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const override;

    int sourceType;
    int valueType = 1;
    bool valid = true;
    QUuid currentDataSet;
    qint32 independentVariableType = 1;
    QUuid independentSource;
    ZDataValue typicalMinimum;
    ZDataValue typicalMaximum;

private:
    std::map<QUuid, std::unique_ptr<ZDataSet>> m_dataSets;
};

// A calculation column whose formula does or does not read entered values.
class FakeCalculation final : public FakeMeasurement,
                              public ZData::ICommonCalculationSource,
                              public TestSupport::NeutralCalculationExpression {
public:
    FakeCalculation() : FakeMeasurement(ZDataSourceType::Calculation) {}

    ZCalculationSupport::ICalculationExpression* GetExpression() const override
    {
        return const_cast<FakeCalculation*>(this);
    }
    bool HasReferenceFlags(int mask) const override { return (referenceFlags & mask) == mask; }
    void SetExpression(ZCalculationSupport::ICalculationExpression*, bool, bool) override {}
    void NotifyInputTypeChanging(const QUuid&, bool) override {}
    void NotifyCalculationChanged() override {}
    void SetCalculationFlag(bool) override {}
    bool GetCalculationFlag() const override { return false; }

    int referenceFlags = 0;
};

// An independent column that records the association calls it gets.
class FakeIndependent final : public ZData::IIndependentMeasurement {
public:
    int GetIndependentKind() const override { return TimeKind; }
    void AddAssociation(const ZDataToken& token) override { calls.append(QStringLiteral("Add ") + Name(token)); }
    void RemoveAssociation(const ZDataToken& token) override
    {
        calls.append(QStringLiteral("Remove ") + Name(token));
    }
    void UpdateAssociationDataSet(const ZDataToken& oldToken, const QUuid& newDataSetId) override
    {
        calls.append(QStringLiteral("Update ") + Name(oldToken) + QStringLiteral(" to ") + newDataSetId.toString());
    }

    QStringList calls;

private:
    static QString Name(const ZDataToken& token) { return token.GetDataSetID().toString(); }
};

// Statistics that record what their input asks and answer set results.
class FakeStats final : public IDataStats {
public:
    quint8 GetState() const override { return state; }
    void SetInput(ZData::IDataRead* reader, int index, ZData::IDataRead* companionInput) override
    {
        Note(QStringLiteral("SetInput %1").arg(index));
        input = reader;
        companion = companionInput;
    }
    void SetBundle(ZData::IDataBundle*) override { Note(QStringLiteral("SetBundle")); }
    void SetActive(bool active) override { Note(QStringLiteral("SetActive %1").arg(active)); }
    void SetOption(int option) override { Note(QStringLiteral("SetOption %1").arg(option)); }
    void HandleInputChange(int kind, const QString& name) override
    {
        Note(QStringLiteral("HandleInputChange %1 %2").arg(kind).arg(name));
    }
    void ResumeCalculation() override { Note(QStringLiteral("ResumeCalculation")); }
    void GetResults(ZDataStatsResult& result) const override
    {
        result.State = results.State;
        result.Progress = results.Progress;
        result.Values = results.Values;
        result.Quantities = results.Quantities;
    }
    void StopThread() override { Note(QStringLiteral("StopThread")); }
    bool PauseReading() override { return false; }

    // Every call of every statistics object made, in order.
    static QStringList& Calls();

    quint8 state = 0;
    ZDataStatsResult results;
    ZData::IDataRead* input = nullptr;
    ZData::IDataRead* companion = nullptr;

private:
    static void Note(const QString& call) { Calls().append(call); }
};

// Installs a statistics maker that makes FakeStats while it lives, and
// removes it afterwards.
class FakeStatsMaker {
public:
    FakeStatsMaker();
    ~FakeStatsMaker();
    FakeStatsMaker(const FakeStatsMaker&) = delete;
    FakeStatsMaker& operator=(const FakeStatsMaker&) = delete;

    // The last one made.
    FakeStats* last = nullptr;
};

// A frame adapter whose frame range and start the test sets.
class FakeFrameAdapter final : public ZDataAdapter, public IFrameRange {
public:
    FakeFrameAdapter() : ZDataAdapter(46) {}

    qint32 GetAdapterType() const override { return ZDataAdapterType::Frame; }
    void GetFrameRange(int& frameFirst, int& frameLast) const override
    {
        frameFirst = first;
        frameLast = last;
    }
    double GetFrameStartValue() const override { return frameStart; }
    void SetFrameStartValue(double value) { frameStart = value; }

    int first = -1;
    int last = -1;
    double frameStart = 0.0;
};

// A staging folder for the data sets' files, a bundle and a column, in the
// order they must be destroyed in reverse.
class InputTest : public ::testing::Test {
protected:
    TestSupport::StagingFolder staging;
    FakeInputOwner owner;
    FakeMeasurement measurement;
};

// The number as a real value with the flags.
ZDataValue Real(double number, quint32 flags = 0);

}  // namespace InputTests
