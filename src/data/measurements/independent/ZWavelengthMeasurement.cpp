/*
 * Builds the wavelength column as a computed column whose kind, names, number format, units and
 * data group are all fixed in the constructor. The names come from the resource registry by key,
 * so the displayed text can differ from the keys.
 */
#include "data/measurements/independent/ZWavelengthMeasurement.h"

#include "data/measurements/base/MeasurementConstants.h"
#include "data/values/DataSourceTypes.h"
#include "hardware/manager/IHWResourceInfo.h"

namespace {
constexpr int kWavelengthKind = 4;
constexpr int kWavelengthGenericType = 91;
constexpr int kNanometres = 0x508;
constexpr int kWavelengthDecimals = 3;
// Keys of the resource registry's translations.
const QString kWavelengthName = QStringLiteral("Wavelength");
const QString kWavelengthSymbol = QStringLiteral("wavelen");
}  // namespace

ZWavelengthMeasurement::ZWavelengthMeasurement(const QUuid& euid, ZWavelengthMeasurement* master)
    : ZComputedColumnFace(euid, kWavelengthKind, true, master)
{
    const QString name = IHWResourceInfo::MeasurementDisplayName(kWavelengthName);
    ZDataSource::SetMeasurementName(name);
    ZDataSource::SetLongName(name);
    ZDataSource::SetShortName(name);
    ZDataSource::SetSymbolName(IHWResourceInfo::SymbolDisplayName(kWavelengthSymbol));
    // The formatter is fetched, given both three decimals and the fixed-decimals mode, and only
    // then stored, so the column never holds a half-set format.
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(kWavelengthDecimals);
    formatter.SetOutputFormatMode(kFixedDecimalsMode);
    StoreNumberFormatter(formatter);
    SetGenericTypeAndUnits(kWavelengthGenericType, kNanometres, true, false, 0);
    SetDataGroup(RunGroupType);
}

ZWavelengthMeasurement::~ZWavelengthMeasurement()
{
    // Called here, while this class's overrides still apply; in a base destructor virtual calls
    // would no longer reach them.
    Reset();
}

int ZWavelengthMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Wavelength;
}
