#pragma once

#include "core/events/ZEventHandlerHost.h"
#include "data/calculator/expressions/ICalculationExpression.h"
#include "data/measurements/single/IImmediateCalculation.h"
#include "data/measurements/single/ZSingleValueDataSourceFace.h"

// A single-value column whose value is the result of a calculator formula
// that evaluates to one number. The calculator owns the formula and attaches
// it; the column follows the formula's value-changed event. A formula that
// is destroyed while attached announces it, and the column forgets it then,
// so neither the column's pointer nor its subscription outlives the formula.
class ZImmediateCalculation final : public ZSingleValueDataSourceFace<ZData::IImmediateCalculation> {
public:
    explicit ZImmediateCalculation(const QUuid& euid = QUuid());
    ~ZImmediateCalculation() override;

    // Outside writes answer DataIsReadOnly and change nothing.
    ZDataResultCode SetValue(const ZDataValue& value) override;
    ZDataResultCode SetValueInDefaultUnits(const ZDataValue& value) override;
    ZDataResultCode SetValueInUnit(const ZDataValue& value, int unit) override;
    void ReservedOperation() override {}

    // Unhooks from the attached formula, then takes the new one: its value
    // now (an empty or failed result keeps the held value) and its suggested
    // number format (no event); then raises ZCalculationExpressionChanged
    // and ZImmediateCalculationChanged, also when expression is null.
    void SetExpression(ZCalculationSupport::ICalculationExpression* expression, bool rebuild,
                       bool keepEdited) override;
    ZCalculationSupport::ICalculationExpression* GetExpression() const override { return m_expression; }
    void NotifyInputTypeChanging(const QUuid& sourceId, bool flag) override;
    void NotifyCalculationChanged() override;
    void SetCalculationFlag(bool flag) override { m_calculationFlag = flag; }
    bool GetCalculationFlag() const override { return m_calculationFlag; }

    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 1; }
    bool IsUserEditable() const override { return false; }
    int GetIndependentVariableTypes() const override { return 4; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    bool AllowsCustomUnits() const override { return true; }
    bool CanChangeGenericType(int, int, bool) const override { return true; }
    bool CanChangeBaseUnit() const override { return true; }
    bool HasDataSets() const override { return false; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return true; }
    double GetResolution() const override { return 1e-8; }

private:
    void SubscribeExpression(ZCalculationSupport::ICalculationExpression& expression, bool subscribe);
    void OnExpressionValueChanged(ZCalculationSupport::ICalculationExpression& expression,
                                  ZCalculationSupport::ZImmediateCalculationValueChangedEventArgs& args);
    void OnExpressionDestroyed(ZCalculationSupport::ICalculationExpression& expression);

    ZCalculationSupport::ICalculationExpression* m_expression = nullptr;
    bool m_calculationFlag = false;
};
