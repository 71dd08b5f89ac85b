#pragma once

#include "data/measurements/base/ZDataMeasurement.h"

#include <QtCore/QString>
#include <QtCore/QUuid>

// The settings of a column whose nature its maker fixes (the kind of value,
// the independent variable, one data set or many, following runs or not)
// and the making of its data sets.
class ZConfigurableMeasurementCommon : public ZDataMeasurement {
public:
    // The six settings of a new column, in their order.
    struct Settings {
        int valueKind = 0;  // 1 numbers, -1 texts
        int valueType = 0;  // 1 numeric, 2 text
        int independentVariableType = 0;
        int independentVariable = 0;
        bool singleDataSet = false;
        bool tracksRuns = false;
    };

    const Settings& GetSettings() const { return m_settings; }

    virtual void CreateNamedDataSet(QUuid& dataSetId, const QString& nameTemplate, int number);
    virtual void CreateRunDataSet(QUuid& dataSetId, int runNumber);
    virtual void CreateDataSetWithID(QUuid& dataSetId);
    // Refused when the column keeps a single data set that exists.
    void CreateDataSet(QUuid& dataSetId, const QString& name, int dataGroupNumber,
                       int independentVariableType) override;

    // The measurement element, then the settings rebuilt from the first data
    // set in id order; following runs is not restored.
    bool LoadFromXml(const QDomElement& element) override;

protected:
    ZConfigurableMeasurementCommon(const QUuid& euid, int genericType, int dataGroup, const Settings& settings,
                                   bool savedWithWorkbook);
    // Before LoadFromXml: every setting 0 and data group 4095.
    ZConfigurableMeasurementCommon();

    // The generic type given to the constructor; called by the concrete
    // column's constructor, once its face exists.
    void ApplyGenericType() { SetGenericTypeAndUnits(m_genericType, GetBaseUnit(), true, false, 0); }

private:
    bool RefusesAnotherDataSet() const;
    void CreateValueDataSet(const QUuid& id, const QString& name, int number);

    int m_genericType = 0;
    Settings m_settings;
};
