#include "hardware/sensors/QuarvoMeasurement.h"

#include "hardware/api/IInterfaceChannel.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

enum CalibrationKindBits {
    WirelessSpecialCalibration = 0x200,
    ConstantCalibrationKind = 0x100,
    YsiCalibrationKind = 0x80,
    PolynomialCalibrationKind = 0x30,
    FactoryTwoPointKind = 0x8,
    UserTwoPointKind = 0x1,
};

// The optical dissolved-oxygen sensor's calibration commands: point 1 at 0 %
// and at 100 %, point 2 at 100 %.
constexpr quint8 YsiPointOneAtZeroCommand = 49;
constexpr quint8 YsiPointOneAtHundredCommand = 48;
constexpr quint8 YsiPointTwoAtHundredCommand = 50;
constexpr double YsiLowActual = 0.0;
constexpr double YsiHighActual = 100.0;

}  // namespace

QuarvoMacroSimpleCal* QuarvoMeasurement::TwoPointMacro() const
{
    return dynamic_cast<QuarvoMacroSimpleCal*>(m_macro.get());
}

int QuarvoMeasurement::GetCalibrationKind() const
{
    if (m_sensor && m_sensor->GetId() == 2057 && m_id == 3)
        return WirelessSpecialCalibration;
    if (m_ysiCalibration)
        return YsiCalibrationKind;
    if (m_constantCalibration)
        return ConstantCalibrationKind;
    if (m_macro && m_macro->GetPolynomialCalibration())
        return PolynomialCalibrationKind;
    if (const QuarvoMacroSimpleCal* twoPoint = TwoPointMacro())
        return twoPoint->IsFactoryCalibration() ? FactoryTwoPointKind : UserTwoPointKind;
    if (const auto* select = dynamic_cast<const QuarvoMacroSelect*>(m_macro.get())) {
        const QuarvoMeasurementMacro* selected = select->GetSelectedMacro();
        // A select of itself would ask itself again.
        if (selected && selected->GetMeasurement() && selected->GetMeasurement() != this)
            return selected->GetMeasurement()->GetCalibrationKind();
    }
    return 0;
}

int QuarvoMeasurement::GetCalibrationMode() const
{
    if (m_ysiCalibration)
        return 3;
    const QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint || twoPoint->IsFactoryCalibration())
        return 0;
    const bool offset = twoPoint->GetCalibrationFlags()[1];
    const bool slope = twoPoint->GetCalibrationFlags()[3];
    if (offset && slope)
        return 1;
    if (offset)
        return 2;
    return slope ? 3 : 0;
}

bool QuarvoMeasurement::GetCalibrationPoint(int firstParam, double ysiValue, double& raw, double& actual) const
{
    if (m_ysiCalibration) {
        raw = actual = ysiValue;
        return true;
    }
    const QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    raw = twoPoint->GetParam(firstParam);
    actual = twoPoint->GetParam(firstParam + 1);
    return true;
}

bool QuarvoMeasurement::GetCalibrationPoint1(double& raw, double& actual) const
{
    return GetCalibrationPoint(0, YsiLowActual, raw, actual);
}

bool QuarvoMeasurement::GetCalibrationPoint2(double& raw, double& actual) const
{
    return GetCalibrationPoint(2, YsiHighActual, raw, actual);
}

bool QuarvoMeasurement::GetDefaultCalibrationPoints(double& x1, double& y1, double& x2, double& y2) const
{
    const QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    x1 = twoPoint->GetParam(4);
    y1 = twoPoint->GetParam(5);
    x2 = twoPoint->GetParam(6);
    y2 = twoPoint->GetParam(7);
    return true;
}

bool QuarvoMeasurement::SendYsiCalibrationCommand(quint8 command)
{
    QuarvoInterface* interface = m_sensor ? m_sensor->GetQuarvoInterface() : nullptr;
    if (!interface || m_sensor->GetChannels().empty())
        return false;
    return interface->WriteSensorBytes(m_sensor->GetChannels().front()->GetIndex(), 1, &command);
}

bool QuarvoMeasurement::SetCalibrationPoint1(double raw, double actual)
{
    if (m_ysiCalibration) {
        if (actual == YsiLowActual)
            return SendYsiCalibrationCommand(YsiPointOneAtZeroCommand);
        if (actual == YsiHighActual)
            return SendYsiCalibrationCommand(YsiPointOneAtHundredCommand);
        return false;
    }
    QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    twoPoint->SetParam(0, raw);
    twoPoint->SetParam(1, actual);
    return true;
}

bool QuarvoMeasurement::SetCalibrationPoint2(double raw, double actual)
{
    if (m_ysiCalibration)
        return actual == YsiHighActual && SendYsiCalibrationCommand(YsiPointTwoAtHundredCommand);
    QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    twoPoint->SetParam(2, raw);
    twoPoint->SetParam(3, actual);
    return true;
}
