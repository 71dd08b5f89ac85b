/*
 * Serves one owned data set through the lookup calls a reader makes. The id passed in at
 * construction is the key: it is compared with every requested id, and a mismatch yields null
 * instead of the data set.
 */
#pragma once

#include <QtCore/QUuid>

#include <memory>
#include <utility>

#include "data/adapters/ZDataSetAdapter.h"
#include "data/datasets/ZDataSet.h"
#include "data/values/DataSourceTypes.h"
#include "support/BenchMeasurementColumn.h"

namespace BenchData {

// A time-based sensor column holding one data set, which its inputs read.
class BenchDataSetColumn : public BenchMeasurementColumn {
public:
    // The id is taken on trust and not compared with the data set's own, so callers must pass the
    // one the set was made with.
    BenchDataSetColumn(std::unique_ptr<ZDataSet> dataSet, const QUuid& id)
        : BenchMeasurementColumn(ZDataSourceType::SensorMeasurement), m_dataSetId(id), m_dataSet(std::move(dataSet))
    {
    }

    const QUuid& DataSetId() const { return m_dataSetId; }
    ZDataSet& DataSet() { return *m_dataSet; }

    int GetIndependentVariableTypes() const override { return 1; }
    bool PermitsDataSetRenaming() const override { return false; }
    // The pointer is borrowed: the column keeps ownership, so it must outlive its readers.
    ZData::IDataRead* GetDataRead(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    QUuid GetCurrentDataSetID() const override { return m_dataSetId; }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    ZDataSetAdapter* CreateDataSetAdapter(const QUuid& id) override
    {
        // Each matching call allocates another adapter over the same data set, and the column
        // keeps no pointer to it.
        return id == m_dataSetId ? new ZDataSetAdapter(m_dataSet.get()) : nullptr;
    }
    qint32 GetIndependentVariableType() const override { return 1; }
    qint32 GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return 1; }
    qint32 GetIndependentVariable(QUuid&) const override { return 1; }
    ZDataResultCode GetTypicalRange(ZDataValue&, ZDataValue&) const override
    {
        return ZDataResultCode::UndefinedResult;
    }

private:
    QUuid m_dataSetId;
    std::unique_ptr<ZDataSet> m_dataSet;
};

}  // namespace BenchData
