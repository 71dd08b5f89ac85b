#pragma once

#include "data/calculated/ZCalculationMeasurement.h"

#include <QtCore/QUuid>
#include <QtCore/QVector>

#include <memory>

class ZCrossRunCalculationExpression;

// A hidden calculated column (type 1018) that computes, row by row, the mean
// (data group 14) or the standard deviation (data group 15) of one source
// column across a chosen list of its runs. Its results are written into the
// source's own cross-run data sets, so it has no data sets of its own, and
// it is never saved: the repository makes the pair again on demand.
class ZCrossRunMeasurement final : public ZCalculationMeasurement {
public:
    static constexpr int MeanGroup = 14;
    static constexpr int StandardDeviationGroup = 15;
    static constexpr int MeanGroupNumber = 10000000;
    static constexpr int StandardDeviationGroupNumber = 10000001;

    // The data group tells the mean (14) from the deviation (15).
    ZCrossRunMeasurement(const QUuid& euid, const QUuid& sourceId, int dataGroup);
    ~ZCrossRunMeasurement() override;

    int GetDataSourceType() const override;
    // The source's data set: the calculation writes into the source.
    ZDataSet* GetDataSetByID(const QUuid& dataSetId) const override;
    // A cross-run column makes, adds and deletes no data sets of its own.
    void CreateDataSet(QUuid& dataSetId, const QString&, int, int) override { dataSetId = QUuid(); }
    void CreateDataSetWithStorages(QUuid& outId, int, int, const QUuid&, const QString&, int, bool,
                                   IDataStorage* independentStorage, IDataStorage* dependentStorage,
                                   const QString&) override;
    void DeleteDataSet(const QUuid&, bool) override {}

    const QUuid& GetSourceId() const { return m_sourceId; }
    bool ComputesMean() const { return m_computesMean; }
    const QVector<int>& GetRunGroups() const { return m_runGroups; }
    // Takes the list when it differs and, in every case, attaches a new
    // expression, which rebuilds the column.
    void SetRunGroups(const QVector<int>& groupNumbers);
    // Appends the number when absent, or removes its first occurrence; the
    // expression stays as it is.
    void SetRunGroupIncluded(int groupNumber, bool include);
    // The source's data set that receives the results (its data group and
    // number 10000000 or 10000001); false when the source has none.
    bool PlanCrossRunDataSet(QUuid& dataSetId, int& groupType, int& groupNumber) const;
    // The one output data set is the source's cross-run data set of the
    // column's group; nothing when the source has none.
    void PlanDataSets(bool keepSingle) override;
    // The source as a measurement; null when the repository does not know it.
    ZDataMeasurement* GetSourceMeasurement() const;

private:
    QVector<int> m_runGroups;
    QUuid m_sourceId;
    bool m_computesMean;
    std::unique_ptr<ZCrossRunCalculationExpression> m_crossRunExpression;
};
