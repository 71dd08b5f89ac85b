#include "data/measurements/ZWavelengthMeasurement.h"

#include "data/measurements/MeasurementConstants.h"
#include "data/values/DataSourceTypes.h"

namespace {
constexpr int kWavelengthKind = 4;
constexpr int kWavelengthGenericType = 91;
constexpr int kNanometres = 0x508;
constexpr int kWavelengthDecimals = 3;
// The resource registry offers no translations of these keys yet, so the
// keys are the texts.
const QString kWavelengthName = QStringLiteral("Wavelength");
const QString kWavelengthSymbol = QStringLiteral("wavelen");
}  // namespace

ZWavelengthMeasurement::ZWavelengthMeasurement(const QUuid& euid, ZWavelengthMeasurement* master)
    : ZComputedColumnFace(euid, kWavelengthKind, true, master)
{
    ZDataSource::SetMeasurementName(kWavelengthName);
    ZDataSource::SetLongName(kWavelengthName);
    ZDataSource::SetShortName(kWavelengthName);
    ZDataSource::SetSymbolName(kWavelengthSymbol);
    ZNumberFormatter formatter = ZDataSource::GetNumberFormatter();
    formatter.SetFixedDecimals(kWavelengthDecimals);
    formatter.SetOutputFormatMode(kFixedDecimalsMode);
    StoreNumberFormatter(formatter);
    SetGenericTypeAndUnits(kWavelengthGenericType, kNanometres, true, false, 0);
    SetDataGroup(RunGroupType);
}

ZWavelengthMeasurement::~ZWavelengthMeasurement()
{
    Reset();
}

int ZWavelengthMeasurement::GetDataSourceType() const
{
    return ZDataSourceType::Wavelength;
}
