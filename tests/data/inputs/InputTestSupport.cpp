/*
 * Supplies the working parts of the fakes for the input tests. A measurement keeps its data sets
 * in a map by id, answers lookups from it and raises a notice only when told to, without changing
 * the map. Statistics objects write their calls to one shared list, and the maker installs the
 * factory that creates them.
 */
#include "data/inputs/InputTestSupport.h"

#include "data/datasets/DataSetTestSupport.h"

namespace InputTests {

FakeMeasurement::FakeMeasurement(int type) : ZDataMeasurementFace(QUuid::createUuid()), sourceType(type) {}

FakeMeasurement::~FakeMeasurement() = default;

QUuid FakeMeasurement::AddDataSet(int count, int independentType, const QUuid& id)
{
    // A data set already stored under this id is destroyed and replaced, so pointers to it become
    // invalid.
    m_dataSets[id] = TestSupport::MakeDataSet(TestSupport::CountingSegments({count}), nullptr, 4095, 1,
                                              independentType, id);
    return id;
}

QUuid FakeMeasurement::AddEvenDataSet(unsigned count, double spacing)
{
    const QUuid id = QUuid::createUuid();
    // With a spacing of 0.5 the points are (0, 0), (1, 0.5), (2, 1) and so on.
    m_dataSets[id] = std::make_unique<ZDataSet>(id, 1, 4095, false, 1, TestSupport::IntervalStorage(1.0, count),
                                                TestSupport::IntervalStorage(spacing, count), nullptr);
    return id;
}

QUuid FakeMeasurement::AdoptDataSet(std::unique_ptr<ZDataSet> dataSet)
{
    // Read before the move, which leaves dataSet empty; the argument must not be null.
    const QUuid id = dataSet->GetDataSetID();
    m_dataSets[id] = std::move(dataSet);
    return id;
}

ZDataSet* FakeMeasurement::DataSet(const QUuid& id) const
{
    // Looks up with find, so an unknown id gives null and leaves no empty entry behind.
    const auto found = m_dataSets.find(id);
    return found != m_dataSets.end() ? found->second.get() : nullptr;
}

void FakeMeasurement::RaiseDataSetAdded(const QUuid& id)
{
    ZData::ZDataSetAddedEventArgs args(id, 1, 1, GetDataSet(id));
    ZDataSetAdded.Raise(*this, args);
}

void FakeMeasurement::RaiseDataSetDeleted(const QUuid& id)
{
    // The data set is still in the map during the notice and stays there afterwards.
    ZData::ZDataSetDeletedEventArgs args(id, DataSet(id), false);
    ZDataSetDeleted.Raise(*this, args);
}

void FakeMeasurement::RaiseSourceDeleted()
{
    ZData::ZDataSourceDeletedEventArgs args(this, false);
    RaiseDataSourceDeleted(args);
}

void FakeMeasurement::RaiseTypeChanging()
{
    ZData::ZDataSourceTypeChangingArgs args(sourceType, GetDataToken(), false);
    RaiseDataSourceTypeChanging(args);
}

void FakeMeasurement::RaiseSingletonValueChanged()
{
    ZData::ZDataSetSingletonValueChangedEventArgs args(currentDataSet, 1, 1);
    ZDataSetSingletonValueChanged.Raise(*this, args);
}

void FakeMeasurement::RaiseIndependentVariableTypeChanged()
{
    ZData::ZIndependentVariableTypeChangedEventArgs args(1, 2);
    ZIndependentVariableTypeChanged.Raise(*this, args);
}

void FakeMeasurement::RaiseDataTypeChanged()
{
    ZData::ZDataTypeChangedEventArgs args(1, 2);
    ZDataTypeChanged.Raise(*this, args);
}

ZData::IDataRead* FakeMeasurement::GetDataRead(const QUuid& dataSetId)
{
    return DataSet(dataSetId);
}

ZData::IDataInfo* FakeMeasurement::GetDataSet(const QUuid& dataSetId)
{
    return DataSet(dataSetId);
}

ZDataSetAdapter* FakeMeasurement::CreateDataSetAdapter(const QUuid& dataSetId)
{
    ZDataSet* dataSet = DataSet(dataSetId);
    // Nothing here keeps the new adapter; it points to a data set that the map still owns.
    return dataSet != nullptr ? new ZDataSetAdapter(dataSet) : nullptr;
}

qint32 FakeMeasurement::GetDataSetIndependentVariable(const QUuid& dataSetId, QUuid& sourceId) const
{
    // Set even when the id is unknown and the answer is 0.
    sourceId = independentSource;
    const ZDataSet* dataSet = DataSet(dataSetId);
    return dataSet != nullptr ? dataSet->GetIndependentVariableType() : 0;
}

qint32 FakeMeasurement::GetIndependentVariable(QUuid& sourceId) const
{
    sourceId = independentSource;
    return independentVariableType;
}

ZDataResultCode FakeMeasurement::GetTypicalRange(ZDataValue& minimum, ZDataValue& maximum) const
{
    minimum = typicalMinimum;
    maximum = typicalMaximum;
    // The minimum alone decides the result; a test that sets only the maximum gets
    // UndefinedResult.
    return typicalMinimum.IsPresent() ? ZDataResultCode::NoError : ZDataResultCode::UndefinedResult;
}

QStringList& FakeStats::Calls()
{
    // Shared by all objects, so calls stay readable after their object is gone.
    static QStringList calls;
    return calls;
}

FakeStatsMaker::FakeStatsMaker()
{
    FakeStats::Calls().clear();
    ZDataStatsMaker::Install([this] {
        auto stats = std::make_unique<FakeStats>();
        // Does not own the object: the pointer is valid only while the receiver keeps the
        // statistics.
        last = stats.get();
        return stats;
    });
}

FakeStatsMaker::~FakeStatsMaker()
{
    // The installed function holds this maker's address and must not be called after its end.
    ZDataStatsMaker::Install({});
}

ZDataValue Real(double number, quint32 flags)
{
    return ZDataValue(flags, number);
}

}  // namespace InputTests
