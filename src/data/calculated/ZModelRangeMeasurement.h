#pragma once

#include "data/calculated/IModelRangeMeasurement.h"
#include "data/measurements/base/ZDataMeasurementFace.h"

#include <QtCore/QUuid>

namespace ZCalculationSupport {
class ZExpressionChangedEventArgs;
}

class IDataStorage;

// A column of evenly spaced values (type 1005) that a formula defines, from
// a begin to an end value in a number of steps or by an increment. Its one
// data set holds no values: a model-range storage generates them and an
// index storage numbers the rows. The formula belongs to the calculator; the
// column only reads the range from it, so a workbook keeps no values.
//
// Lives on the data-engine thread.
class ZModelRangeMeasurement : public ZDataMeasurementFace<ZDataMeasurement, ZData::IModelRangeMeasurement> {
public:
    // The model data-group type of the range's data set.
    static constexpr int ModelGroupType = 7;
    static constexpr int RowIndexIndependent = 2;

    explicit ZModelRangeMeasurement(const QUuid& euid = QUuid());
    // Unhooks from the formula; the data sets go with their deletion heard.
    ~ZModelRangeMeasurement() override;

    // ---- Data source ----
    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 1; }
    int GetValueType() const override { return 1; }
    bool IsUserEditable() const override { return false; }
    // False for a formula whose range is written without step.
    bool IsValid() const override;
    bool QueryErrorState(bool& flag) const override
    {
        flag = false;
        return false;
    }
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return true; }
    double GetResolution() const override { return 1e-8; }

    // ---- Measurement ----
    int GetIndependentVariableType() const override { return RowIndexIndependent; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid& sourceId) const override;
    int GetIndependentVariable(QUuid& sourceId) const override;
    double GetSamplePeriod() const override { return 1.0; }
    bool IsLive() const override { return true; }
    bool IsDataSetLive(const QUuid&) const override { return true; }
    // Never kept for undelete: the formula brings the range back.
    void DeleteDataSet(const QUuid& dataSetId, bool keepForUndelete) override;

    // ---- Model range ----
    void SetRangeByCount(double begin, double end, unsigned steps) override;
    void SetRangeByIncrement(double begin, double end, double increment) override;
    // A single value, the end; the index storage numbers exactly the range's
    // values.
    void SetRangeEnds(double begin, double end) override;
    void ReservedRangeOperation() override {}
    void ApplyExpressionRange() override;

    // ---- Common calculation source ----
    // Takes the formula (null detaches) and reads its range, also when the
    // same formula comes again; rebuild and keepEdited ask nothing here.
    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                       bool keepEdited) override;
    ZCalculationSupport::ICalculationExpression* GetExpression() const override { return m_expression; }
    void NotifyInputTypeChanging(const QUuid& sourceId, bool flag) override;
    void NotifyCalculationChanged() override;
    void SetCalculationFlag(bool flag) override { m_calculationFlag = flag; }
    bool GetCalculationFlag() const override { return m_calculationFlag; }

    // ---- XML ----
    // The source's attributes, "DataGroup" and one "DataSetAttributes" of
    // the range's data set; no values, no range.
    void SaveToXml(QDomElement& element) const override;
    // The data set comes back over the placeholder range 0 to 10 by 1 until
    // the formula is attached.
    bool LoadFromXml(const QDomElement& element) override;

    bool IsByIncrement() const { return m_byIncrement; }
    const QUuid& GetRangeDataSetID() const { return m_rangeDataSetId; }
    int GetRangeGroupNumber() const { return m_rangeGroupNumber; }

private:
    void ApplyRangeStorages(IDataStorage* index, IDataStorage* range);
    // An index storage of that many rows.
    static IDataStorage* MakeIndexStorage(unsigned rows);
    void SubscribeExpression(ZCalculationSupport::ICalculationExpression& expression, bool subscribe);
    void OnRangeExpressionChanged(ZCalculationSupport::ICalculationExpression& expression,
                                  ZCalculationSupport::ZExpressionChangedEventArgs& args);
    void OnExpressionDestroyed(ZCalculationSupport::ICalculationExpression& expression);

    bool m_byIncrement = false;
    bool m_calculationFlag = false;
    ZCalculationSupport::ICalculationExpression* m_expression = nullptr;
    QUuid m_rangeDataSetId;
    int m_rangeGroupNumber = 1;
};
