#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <vector>

#include "data/calculated/ZCalculationMeasurement.h"
#include "data/calculated/ZModelRangeMeasurement.h"

namespace CalculatorTest {

// A real computed column with a new EUID that records its formula
// hand-overs ("set <rebuild><keepEdited>" or "cleared", in call order) and
// then does them.
template <class Column>
class RecordsFormulaHandOvers : public Column {
public:
    RecordsFormulaHandOvers() : Column(QUuid::createUuid()) {}

    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild, bool keepEdited) override
    {
        calls << (expression ? QStringLiteral("set %1%2").arg(int(rebuild)).arg(int(keepEdited))
                             : QStringLiteral("cleared"));
        Column::SetExpression(expression, rebuild, keepEdited);
    }

    QStringList calls;
};

// A real calculated column that also records what else the calculator asks.
class RecordingCalculation final : public RecordsFormulaHandOvers<ZCalculationMeasurement> {
public:
    void Recalculate(bool flag) override
    {
        recalculations.push_back(flag);
        ZCalculationMeasurement::Recalculate(flag);
    }
    void StopCalculations() override
    {
        ++stops;
        ZCalculationMeasurement::StopCalculations();
    }
    void DumpFirstBundle(QString& text) override
    {
        ++dumps;
        ZCalculationMeasurement::DumpFirstBundle(text);
    }

    std::vector<bool> recalculations;
    int stops = 0;
    int dumps = 0;
};

// A real model-range column that also counts how often it read its range
// from the formula.
class RecordingModelRange final : public RecordsFormulaHandOvers<ZModelRangeMeasurement> {
public:
    void ApplyExpressionRange() override
    {
        ++rangesApplied;
        ZModelRangeMeasurement::ApplyExpressionRange();
    }

    int rangesApplied = 0;
};

}  // namespace CalculatorTest
