#pragma once

#include "data/adapters/ZDataSetAdapter.h"
#include "data/datasets/ZDataSet.h"
#include "data/values/DataSourceTypes.h"
#include "support/BenchData.h"
#include "support/BenchMeasurementColumn.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <cmath>
#include <memory>

namespace BenchData {

// A recorded sensor column of rowCount rows in one data set: time i/100 s,
// value sin(i/1000).
class RecordedColumn final : public BenchMeasurementColumn {
public:
    explicit RecordedColumn(unsigned rowCount)
        : BenchMeasurementColumn(ZDataSourceType::SensorMeasurement), m_dataSetId(QUuid::createUuid())
    {
        QVector<ZDataValue> times;
        QVector<ZDataValue> values;
        times.reserve(static_cast<int>(rowCount));
        values.reserve(static_cast<int>(rowCount));
        for (unsigned i = 0; i < rowCount; ++i) {
            times.append(ZDataValue(i * 0.01));
            values.append(ZDataValue(std::sin(i * 0.001)));
        }
        m_dataSet = MakeRecordedDataSet(times, values, m_dataSetId);
    }

    const QUuid& DataSetId() const { return m_dataSetId; }

    int GetIndependentVariableTypes() const override { return 1; }
    bool TracksRuns() const override { return false; }
    bool PermitsDataSetRenaming() const override { return false; }

    ZData::IDataRead* GetDataRead(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    QUuid GetCurrentDataSetID() const override { return m_dataSetId; }
    ZData::IDataInfo* GetDataSet(const QUuid& id) override { return id == m_dataSetId ? m_dataSet.get() : nullptr; }
    ZDataSetAdapter* CreateDataSetAdapter(const QUuid& id) override
    {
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
