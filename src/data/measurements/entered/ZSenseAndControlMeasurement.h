#pragma once

#include "data/measurements/entered/ISenseAndControlMeasurement.h"
#include "data/measurements/entered/ZUserEnteredDataMeasurement.h"

// A keyed-in column of its own kind for sense-and-control data: it follows
// the runs, the user cannot edit it, it starts with two fixed decimals that
// the typed values never change, and it can be told to leave its data out
// of the saved workbook (the kind option; not saved itself).
class ZSenseAndControlMeasurement final : public ZUserEnteredDataMeasurement,
                                          public ZData::ISenseAndControlMeasurement {
public:
    // A new column; the caller gives a real EUID.
    ZSenseAndControlMeasurement(const QUuid& euid, int declaredType, int independentType,
                                int naturalIndependentType);
    // For loading.
    ZSenseAndControlMeasurement();

    int GetDataSourceType() const override;
    bool IsUserEditable() const override { return false; }
    bool QueryKindOption() const override { return m_dataNotSaved; }
    void SetKindOption(bool dataNotSaved) override { m_dataNotSaved = dataNotSaved; }
    bool SavesDataSets() const override { return !m_dataNotSaved; }

private:
    void SetNeutralUnits();

    bool m_dataNotSaved = false;
};
