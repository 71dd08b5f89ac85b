// Polynomial calibrations come with a measurement's settings in a
// workbook: any element is read into a set, whose saved active id is
// activated against a pressure corrected by a temperature, values are
// corrected, and the set is saved and read back with the same ids.
//
// Input: the measurement's settings element with its "PolynomialCal"
// children.
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>
#include <memory>

namespace {

// The units of the two measurements: degrees Celsius and kilopascal in the
// datasheets' table, or the pair that scales by a thousandth.
constexpr int FuzzTemperatureUnit = 3 * 256;
constexpr int FuzzPressureUnit = 1280;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement settings = FuzzSupport::XmlInput(data, size, document);
    if (settings.isNull())
        return 0;

    QuarvoMeasurement pressure(1);
    QuarvoMeasurement temperature(2);
    pressure.SetUnit(FuzzPressureUnit);
    temperature.SetUnit(FuzzTemperatureUnit);
    for (QuarvoMeasurement* measurement : {&pressure, &temperature}) {
        measurement->SetMacro(std::make_unique<QuarvoMeasurementMacro>());
        measurement->GetMacro()->SetMeasurement(measurement);
    }
    pressure.GetMacro()->SetPolynomialCalibration(std::make_unique<PolynomialCalibrationSet>(2));
    PolynomialCalibrationSet& set = *pressure.GetMacro()->GetPolynomialCalibration();
    set.SetIndependentMacro(temperature.GetMacro());

    set.LoadFromXml(settings);
    if (set.GetActiveId() != 0 && !set.Find(set.GetActiveId()))
        std::abort();
    for (const double x : {-40.0, 0.0, 25.0, 1e300})
        set.Apply(101.3, x);
    for (int id : set.GetEntries().keys())
        set.Activate(id);

    QDomDocument saved;
    QDomElement element = saved.createElement(QStringLiteral("Measurement"));
    saved.appendChild(element);
    set.SaveToXml(element);
    PolynomialCalibrationSet reread(2);
    reread.LoadFromXml(element);
    QList<int> savedIds;
    for (int id : set.GetEntries().keys()) {
        if (id >= 4)
            savedIds.append(id);
    }
    if (reread.GetEntries().keys() != savedIds)
        std::abort();
    return 0;
}
