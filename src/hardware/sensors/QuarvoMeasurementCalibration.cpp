/*
 * Tells which kind of calibration a measurement has, and reads, changes, restores and stores its
 * points. Much of it turns on the type of the macro, looked up afresh on each call: a two-point
 * macro holds the points in use in parameters 0 to 3 and the datasheet's in 4 to 7, while a select
 * macro leads to the measurement of its selected input. Ysi measurements bypass those parameters
 * and send commands to the probe. For a two-point calibration, setting a point and storing it are
 * separate steps: SaveCalibrationToSensor goes through the interface or through the sensor's
 * calibration block.
 */
#include "hardware/sensors/QuarvoMeasurement.h"

#include "data/values/UnitIds.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterfaceChannel.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/IHWResourceInfo.h"
#include "hardware/sensors/QuarvoConversionMacros.h"
#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"

namespace {

// GetCalibrationKind returns one of these values and does not combine them. The polynomial kind
// has two bits set by itself, 0x20 and 0x10.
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
// Both values serve twice: as the fixed points reported for a Ysi measurement and as the actual
// values the setters accept. The setters compare exactly, so 99.9 is refused.
constexpr double YsiLowActual = 0.0;
constexpr double YsiHighActual = 100.0;
// The dissolved-oxygen probe's command that restores its factory calibration.
constexpr int OdoRestoreFactoryCommand = 48;
// Sensor 2087 restores its factory calibration through its interface.
constexpr int InterfaceRestoredSensorId = 2087;
// Sensor 263 keeps its two points in the calibration block, not in the
// interface's user calibration.
constexpr int BlockCalibratedSensorId = 263;
constexpr int BlockHoldingMeasurementId = 1;
// Interfaces of this group keep a user calibration of their own sensors.
constexpr int UserCalibrationInterfaceGroup = 1;

}  // namespace

// The cast of a null macro gives null, so callers need only this one test for "no macro" and
// "another kind of macro".
QuarvoMacroSimpleCal* QuarvoMeasurement::TwoPointMacro() const
{
    return dynamic_cast<QuarvoMacroSimpleCal*>(m_macro.get());
}

// The first match wins, so the order of the tests matters: measurement 3 of sensor 2057 answers
// 0x200 even when its macro also has a polynomial calibration.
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
    // A select has no kind of its own and takes that of the selected measurement. The call
    // recurses, so a select that leads to another select is followed further.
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
    // A factory two-point calibration answers 0 here although its kind is 0x8, since the mode
    // describes what a user may adjust.
    if (!twoPoint || twoPoint->IsFactoryCalibration())
        return 0;
    // Flag 1 stands for the offset and flag 3 for the slope. Both set give 1, flag 1 alone 2, flag
    // 3 alone 3, neither 0.
    const bool offset = twoPoint->GetCalibrationFlags()[1];
    const bool slope = twoPoint->GetCalibrationFlags()[3];
    if (offset && slope)
        return 1;
    if (offset)
        return 2;
    return slope ? 3 : 0;
}

// Each point is a pair of neighbouring parameters, raw first: firstParam 2 reads raw from
// parameter 2 and actual from 3. On false, raw and actual are left untouched.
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
    // These are the parameters RestoreFactoryCalibration copies from; the setters for the two
    // points do not change them.
    x1 = twoPoint->GetParam(4);
    y1 = twoPoint->GetParam(5);
    x2 = twoPoint->GetParam(6);
    y2 = twoPoint->GetParam(7);
    return true;
}

// Sends the command as a single byte on the sensor's first channel. Without a sensor, interface or
// channel nothing is sent and the answer is false.
bool QuarvoMeasurement::SendYsiCalibrationCommand(quint8 command)
{
    QuarvoInterface* interface = m_sensor ? m_sensor->GetQuarvoInterface() : nullptr;
    if (!interface || m_sensor->GetChannels().empty())
        return false;
    return interface->WriteSensorBytes(m_sensor->GetChannels().front()->GetIndex(), 1, &command);
}

bool QuarvoMeasurement::SetCalibrationPoint1(double raw, double actual)
{
    // The raw value is not used for a Ysi measurement; the actual value alone selects the command.
    // Anything but 0 or 100 sends nothing.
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
    // Point 2 has a command for 100 only, so an actual value of 0, valid for point 1, is refused
    // here.
    if (m_ysiCalibration)
        return actual == YsiHighActual && SendYsiCalibrationCommand(YsiPointTwoAtHundredCommand);
    QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    twoPoint->SetParam(2, raw);
    twoPoint->SetParam(3, actual);
    return true;
}

bool QuarvoMeasurement::IsUserCalibratable() const
{
    // Only the macro's type is tested, so a factory two-point calibration counts as well.
    return TwoPointMacro() && m_sensor &&
           (m_sensor->GetId() == BlockCalibratedSensorId ||
            m_sensor->IsInterfaceInGroup(UserCalibrationInterfaceGroup));
}

double QuarvoMeasurement::GetCurrentReading()
{
    if (!m_sensor || !m_macro)
        return 0.0;
    const Drosk::IDrosk* hardware = m_sensor->GetHardware();
    // While sampling runs, the value comes from the macro and the sensor is not read; otherwise
    // the sensor is asked for a reading now.
    if (hardware && hardware->IsSampling())
        return m_macro->GetValue();
    return m_sensor->ReadMeasurementValue(this).value;
}

QString QuarvoMeasurement::GetCalibrationUnitName(bool input) const
{
    int unit = m_unitType;
    if (input) {
        // The first input may be absent or null, so both are checked before its measurement is
        // taken.
        const QuarvoMeasurement* inputMeasurement =
            m_macro && !m_macro->GetInputs().empty() && m_macro->GetInputs().front()
                ? m_macro->GetInputs().front()->GetMeasurement()
                : nullptr;
        if (!inputMeasurement)
            return QuarvoHardware::GetLabelTextD();
        unit = inputMeasurement->GetUnitType();
    }
    if (unit == UnitIds::CustomUnit)
        return m_customUnitText;
    if (unit == UnitIds::NoUnit)
        return QuarvoHardware::GetLabelTextD();
    return IHWResourceInfo::UnitDisplayName(unit);
}

bool QuarvoMeasurement::RestoreFactoryCalibration()
{
    if (!m_sensor)
        return false;
    QuarvoInterface* interface = m_sensor->GetQuarvoInterface();
    // Tested before the macro, so for this sensor the two-point parameters stay as they are.
    if (m_sensor->GetId() == InterfaceRestoredSensorId) {
        if (interface)
            interface->RestoreFactoryCalibration(1);
        return true;
    }
    if (m_ysiCalibration) {
        // The number equals YsiPointOneAtHundredCommand, but it goes out through a different call;
        // the two constants are not interchangeable.
        m_sensor->ExecuteODOWriteCmd(OdoRestoreFactoryCommand, nullptr, 0, nullptr);
        return true;
    }
    QuarvoMacroSimpleCal* twoPoint = TwoPointMacro();
    if (!twoPoint)
        return false;
    // Parameter i takes parameter i + 4, so i = 2 copies the datasheet's x2 from 6 to 2. The
    // source parameters stay unchanged, so a restore can be repeated.
    for (int i = 0; i < 4; ++i)
        twoPoint->SetParam(i, twoPoint->GetParam(i + 4));
    // Outside that interface group only the macro's parameters have changed at this point; storing
    // them still takes SaveCalibrationToSensor.
    return m_sensor->IsInterfaceInGroup(UserCalibrationInterfaceGroup) ? ResetSensorCalibration() : true;
}

bool QuarvoMeasurement::SaveCalibrationToSensor()
{
    if (!m_sensor)
        return false;
    // Sensor 263 is excluded even with a two-point macro, because its points travel in the
    // calibration block written below.
    if (m_sensor->GetId() != BlockCalibratedSensorId && TwoPointMacro()) {
        QuarvoInterface* interface = m_sensor->GetQuarvoInterface();
        // With no bytes the interface stores the sensor's current user
        // calibration itself.
        return m_sensor->IsInterfaceInGroup(UserCalibrationInterfaceGroup) && m_sensor->FirstChannelIndex() >= 0 &&
               interface->WriteUserCalibration(m_sensor->FirstChannelIndex(), nullptr, 0);
    }
    // The block is written by the sensor's measurement 1, whichever measurement was asked to save.
    // Without that measurement the answer is false.
    QuarvoMeasurement* holder = m_sensor->FindMeasurementById(BlockHoldingMeasurementId);
    return holder && holder->WriteCalibrationBlock();
}

bool QuarvoMeasurement::ResetSensorCalibration()
{
    if (!m_sensor || m_sensor->FirstChannelIndex() < 0 ||
        !m_sensor->IsInterfaceInGroup(UserCalibrationInterfaceGroup))
        return true;
    // The interface is used only after the channel and group tests above have passed.
    return m_sensor->GetQuarvoInterface()->ResetUserCalibration(m_sensor->FirstChannelIndex());
}

QuarvoMeasurement* QuarvoMeasurement::SelectedInputMeasurement() const
{
    const auto* select = dynamic_cast<const QuarvoMacroSelect*>(m_macro.get());
    return select && select->GetSelectedMacro() ? select->GetSelectedMacro()->GetMeasurement() : nullptr;
}

bool QuarvoMeasurement::HasSelectedInputCalibration() const
{
    return SelectedInputMeasurement() != nullptr;
}

QString QuarvoMeasurement::GetSelectedRangeLabel() const
{
    const auto* select = dynamic_cast<const QuarvoMacroSelect*>(m_macro.get());
    if (!select || !m_sensor)
        return {};
    // The select's selection number is used as an index into the labels of the first constant, so
    // the two lists must keep the same order.
    const std::vector<Drosk::IMeasurement*> constants = m_sensor->GetConstantMeasurements();
    if (constants.empty())
        return {};
    QStringList labels;
    QVector<double> values;
    bool hasCustom = false;
    if (!constants.front()->GetValueList(labels, values, hasCustom))
        return {};
    const int index = select->GetSelection();
    // With three labels, selections 0 to 2 give a label; 3 or a negative selection gives an empty
    // text.
    return index >= 0 && index < labels.size() ? labels[index] : QString();
}

Drosk::ICalibration* QuarvoMeasurement::GetSelectedInputCalibration() const
{
    QuarvoMeasurement* selected = SelectedInputMeasurement();
    return selected ? selected->GetCalibration() : nullptr;
}

const QuarvoMeasurement* QuarvoMeasurement::GetCalibrationInEffect() const
{
    // A select without a selected macro or measurement also ends here and answers itself.
    if (!HasSelectedInputCalibration())
        return this;
    // GetCalibration hands out the measurement itself as an ICalibration, and the cast turns it
    // back. Only one step is followed: if the selected measurement is a select too, that select is
    // the answer, unlike in GetCalibrationKind.
    return dynamic_cast<const QuarvoMeasurement*>(GetSelectedInputCalibration());
}
