#pragma once

#include "data/calculated/CalculationTestSupport.h"
#include "data/calculated/ICalculationSourceProvider.h"
#include "data/calculator/manager/ICalculationServices.h"
#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZDataMeasurementFace.h"
#include "data/repository/ZDataRepository.h"
#include "data/sources/ConstantAnswerColumn.h"
#include "data/values/DataSourceTypes.h"

#include <QtCore/QMap>
#include <QtCore/QUuid>
#include <QtCore/QVector>

namespace CalculationTests {

// An input column of a calculated column: of any measurement type, following
// the runs or not, with the data sets a test gives it (each announced as
// a real column announces it).
class InputColumn final : public TestSupport::ConstantAnswerColumn<ZDataMeasurementFace<ZDataMeasurement>> {
public:
    explicit InputColumn(int type = ZDataSourceType::SensorMeasurement, bool tracksRuns = true)
        : ConstantAnswerColumn(QUuid::createUuid()), type(type), tracksRuns(tracksRuns)
    {
    }
    int GetDataSourceType() const override { return type; }
    bool HasDataSets() const override { return true; }
    bool HasRecordedValues() const override { return true; }
    bool TracksRuns() const override { return tracksRuns; }
    bool DependsOnParameters() const override { return dependsOnParameters; }
    int GetIndependentVariableType() const override { return independentType; }
    int GetIndependentVariable(QUuid&) const override { return independentType; }
    int GetDataSetIndependentVariable(const QUuid&, QUuid&) const override { return independentType; }
    bool IsLive() const override { return live; }
    double GetSamplePeriod() const override { return samplePeriod; }

    // A data set of that group, with the values given (row numbers as
    // independent values); its id is new unless one is given.
    QUuid AddGroup(int groupType, int groupNumber, const QVector<double>& values = {},
                   const QUuid& id = QUuid::createUuid())
    {
        ZDataRepository* repository = ZDataRepository::Instance();
        auto* dataSet = new ZDataSet(id, groupNumber, groupType, false, independentType,
                                     repository->CreateDataCache(1, 0, 1e-9, true, false),
                                     repository->CreateDataCache(1, 0, 1e-9, true, false), this);
        for (int row = 0; row < values.size(); ++row)
            dataSet->AppendPoint(ZDataValue(double(row)), ZDataValue(values[row]), true);
        AddDataSetInternal(dataSet);
        return id;
    }
    QUuid AddRun(int number, const QUuid& id = QUuid::createUuid()) { return AddGroup(1, number, {}, id); }

    int type;
    bool tracksRuns;
    bool dependsOnParameters = false;
    int independentType = 1;
    bool live = false;
    double samplePeriod = 0.0;
};

// A test formula that also answers the analysis' questions as told and
// records how the column binds its independent variable.
class AnalysisFormula : public ScaleFormula {
public:
    bool ReferencesSensorData() const override { return readsSensors; }
    bool HasDataGroupReference() const override { return namesDataSets; }
    bool AllReferencesSelectDataGroup() const override { return allNameDataSets; }
    bool IsSingleValue() const override { return singleValue; }
    bool GetAccumulationForm(bool& running, bool& sequence) const override
    {
        running = accumulates;
        sequence = false;
        return accumulates;
    }
    // A formula over one model-range column with step and bounds.
    bool GetReferencedRangeForm(bool& withoutStep, bool& unbounded) const override
    {
        if (!referencesRange)
            return ScaleFormula::GetReferencedRangeForm(withoutStep, unbounded);
        withoutStep = false;
        unbounded = false;
        return true;
    }
    void AddIndependentDependency(int index, const QUuid& source, int input) override
    {
        independentBindings.append({index, source, input});
    }
    void RemoveIndependentDependency(int index, const QUuid& source, int input) override
    {
        independentUnbindings.append({index, source, input});
    }
    void SetDependencyInputIndices(const CalcInputList& from) override { inputIndices = from; }

    struct Binding {
        int index;
        QUuid source;
        int input;
        bool operator==(const Binding& other) const = default;
    };
    bool readsSensors = false;
    bool namesDataSets = false;
    bool allNameDataSets = false;
    bool singleValue = false;
    bool accumulates = false;
    bool referencesRange = false;
    QVector<Binding> independentBindings;
    QVector<Binding> independentUnbindings;
    CalcInputList inputIndices;
};

// The calculator's provider of sources the repository does not hold.
class FakeSourceProvider final : public ICalculationSourceProvider {
public:
    struct Info {
        int type = 0;
        int dataSetCount = 0;
        bool followsRuns = false;
    };
    bool GetExternalSourceInfo(const QUuid& euid, int& type, int& dataSetCount, bool& followsRuns) const override
    {
        if (!sources.contains(euid))
            return false;
        const Info& info = sources[euid];
        type = info.type;
        dataSetCount = info.dataSetCount;
        followsRuns = info.followsRuns;
        return true;
    }
    bool IsExternalSource(const QUuid& euid) const override { return claimed.contains(euid); }

    QMap<QUuid, Info> sources;
    QVector<QUuid> claimed;
};

// Calculation services whose source providers know no source: enough for
// a calculated column to have someone to ask.
class FakeCalculationServices final : public ZCalculationSupport::ICalculationServices {
public:
    ZCalculationSupport::IUserCurveFitExpressionService* GetUserCurveFitExpressionService() override
    {
        return nullptr;
    }
    bool GetExternalSourceInfo(const QUuid& euid, int&, int&, bool&) override
    {
        asked.append(euid);
        return false;
    }
    bool IsExternalSource(const QUuid& euid) override
    {
        asked.append(euid);
        return false;
    }

    QVector<QUuid> asked;
};

}  // namespace CalculationTests
