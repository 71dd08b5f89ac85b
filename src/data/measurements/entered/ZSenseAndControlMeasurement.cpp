/*
 * Sets up a keyed-in column that follows the runs. The constructor for new columns fixes the
 * decimals and picks the storage that fits a declared number or text type; both constructors set
 * neutral units.
 */
#include "data/measurements/entered/ZSenseAndControlMeasurement.h"

#include "core/text/ZNumberFormatter.h"
#include "data/values/DataSourceTypes.h"

namespace {
constexpr int kSenseAndControlDecimals = 2;
}  // namespace

ZSenseAndControlMeasurement::ZSenseAndControlMeasurement(const QUuid& euid, int declaredType, int independentType,
                                                         int naturalIndependentType)
    : ZUserEnteredDataMeasurement(euid, declaredType, independentType, naturalIndependentType, true)
{
    ZNumberFormatter formatter = GetNumberFormatter();
    formatter.SetFixedDecimals(kSenseAndControlDecimals);
    // Through the column's own setter, which also ends the automatic decimals.
    SetNumberFormatter(formatter);
    SetNeutralUnits();
    if (declaredType == NumberType)
        SetStorageKind(NumberStorage);
    else if (declaredType == TextType)
        SetStorageKind(TextStorage);
}

ZSenseAndControlMeasurement::ZSenseAndControlMeasurement()
{
    SetNeutralUnits();
}

int ZSenseAndControlMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::SenseAndControl;
}

void ZSenseAndControlMeasurement::SetNeutralUnits()
{
    ZDataSource::SetGenericTypeAndBaseUnit(0, 0, true, 0);
    // Following runs turns on copying from the prior data set in the base constructor, so this has
    // to come later; otherwise a newly recorded run could start with earlier values.
    SetNewDataSetCopiesPriorDataSet(false);
}
