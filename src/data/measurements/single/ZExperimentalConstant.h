#pragma once

#include "data/measurements/single/IExperimentalConstant.h"
#include "data/measurements/single/ZSingleValueDataSourceFace.h"

#include <QtXml/QDomElement>

// A column holding one number: a constant the user defined (editable) or
// one the repository made from its table of built-in constants. Its generic
// type and unit are fixed from outside: the repository sets them through the
// column base's unchecked setters.
class ZExperimentalConstant final : public ZSingleValueDataSourceFace<ZData::IExperimentalConstant> {
public:
    // Before loading: null EUID, not user-defined.
    ZExperimentalConstant();
    ZExperimentalConstant(const QUuid& euid, bool userDefined);
    ~ZExperimentalConstant() override;

    bool IsUserDefined() const override { return m_userDefined; }
    int GetConstantType() const override { return m_constantType; }
    // The repository tags its built-in constants.
    void SetConstantType(int type) { m_constantType = type; }

    int GetDataSourceType() const override;
    int GetSourceKind() const override { return 0; }
    int GetValueType() const override { return 1; }
    bool IsUserEditable() const override { return m_userDefined; }
    int GetIndependentVariableTypes() const override { return 5; }
    bool IsValid() const override { return true; }
    bool QueryErrorState(bool&) const override { return false; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    bool HasDataSets() const override { return false; }
    bool HasRecordedValues() const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool TracksRuns() const override { return false; }
    bool HasExpression() const override { return false; }
    double GetResolution() const override { return 1e-8; }

    // The single-value element, then "ConstantType" and "IsUserDefined".
    void SaveToXml(QDomElement& element) const override;
    // "IsUserDefined" stays as it is when absent; "ConstantType" is 0 then.
    bool LoadFromXml(const QDomElement& element) override;

private:
    bool m_userDefined = false;
    int m_constantType = 0;
};
