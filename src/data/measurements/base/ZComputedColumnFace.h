#pragma once

#include <QtCore/QString>
#include <QtCore/QUuid>

// The answers a column shares with every column the program fills itself:
// always valid, one plain value type, with data sets that are live and made
// only by the column itself, not edited by the user, without a formula or
// parameters, with units that cannot change. Face is the column's finished
// face, such as ZDataMeasurementFace<Base, Interface>.
template <class Face>
class ZComputedColumnFace : public Face {
public:
    using Face::Face;

    int GetSourceKind() const override { return 1; }
    int GetValueType() const override { return 1; }
    bool IsValid() const override { return true; }
    bool HasDataSets() const override { return true; }
    bool IsUserEditable() const override { return false; }
    bool QueryErrorState(bool&) const override { return false; }
    bool DependsOnParameters() const override { return false; }
    bool HasExpression() const override { return false; }
    bool AllowsCustomUnits() const override { return false; }
    bool CanChangeGenericType(int, int, bool) const override { return false; }
    bool CanChangeBaseUnit() const override { return false; }
    int GetNaturalIndependentVariableType(int) const override { return 1; }
    bool IsDataSetLive(const QUuid&) const override { return true; }
    void CreateDataSet(QUuid&, const QString&, int, int) override {}
    void GetOrCreateDataSet(int, int, const QUuid&) override {}
};

// A computed column that also ignores requests to change its units, its
// generic type or the display of its channel name.
template <class Face>
class ZFixedSettingsColumnFace : public ZComputedColumnFace<Face> {
public:
    using ZComputedColumnFace<Face>::ZComputedColumnFace;

    bool GetShowChannelIDName() const override { return false; }
    void SetShowChannelIDName(bool) override {}
    void SetCustomUnitString(const QString&, int) override {}
    void SetGenericTypeAndBaseUnit(int, int, bool, int) override {}
    void SetCustomGenericType(int, const QString&, int) override {}
    void ResetAccuracyDefaults() override {}
};
