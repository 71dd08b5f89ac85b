// The device-specific commands of a wireless device and the four output
// settings it applies: each turns an application request into one driver
// operation. Conversions to integers truncate toward zero.

#include "hardware/bluetooth/interface/BLEInterface.h"

#include "hardware/bluetooth/interface/WirelessInterfaceTypes.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoOutput.h"
#include "platform/clock/ClockWaits.h"
#include "platform/keyboard/IKeyboardState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

using namespace WirelessInterfaceType;

constexpr int DeviceParameterRows = 5;
constexpr int ServoSecondFlag = 1;
constexpr int ServoMotionBits = 6;
constexpr int ServoCentre = 150;
constexpr int ServoFullScale = 2000;
constexpr int ServoLongestMs = 60000;
constexpr int StepsPerTurn = 960;
constexpr double DegreesPerTurn = 360.0;
constexpr double FastestStepperSpeed = 19200.0;
constexpr double LargestAcceleration = 65535.0;
constexpr double AccelerationCutOff = 48000.0;
constexpr double LongestDistance = 16000000.0;
constexpr int GearedStepperSensorId = 2502;
constexpr double GearFactor = 6.0;
// The tare-and-read device: a tare, then one reading of channel 0's sensor
// once it has settled.
constexpr int TareAndReadType = 1068;
constexpr int TareSettleMs = 500;
constexpr int TaredReadingBytes = 2;
constexpr int SensorParameterType = 1048;
constexpr quint8 SpiSensorCommand = 14;
constexpr quint8 SpiSensorParameter = 9;
constexpr quint8 FanCommand = 166;
constexpr quint8 MotorCommand = 177;
constexpr int DisplayKind = 3;
constexpr int LightSourceColourCode = 13;
constexpr int LightSourceEnableCode = 16;
constexpr int RawDataLevelType = 13;
constexpr int RawDataFrequencyType = 14;
constexpr int RawDataParameterBase = 24;
constexpr int ShortestRawDataPeriod = 3;
constexpr int LowestRequestedFrequency = 20;
constexpr int HeaterPeriodType = 16;
constexpr int HeaterLevelType = 17;
constexpr int FanParameterType = 18;
constexpr double DutyCycleScale = 42949672.95;
constexpr float DisplayFullScale = 5.5f;
constexpr int BeeperSilentWhenHeld = 1;

// Interface types of this file besides the shared ones.
constexpr int LightSource = 1037;
constexpr int OdoProbe = 1045;
constexpr int SignalGenerator = 1051;
constexpr int PowerOutputs = 1054;
constexpr int DutySignalGenerator = 1073;

// Device wave codes of the output wave types Sine .. DC.
constexpr std::array<quint8, 9> DeviceWaveCodes = {2, 1, 3, 5, 6, 7, 10, 11, 4};

// The caller's unit in degrees: 0 degrees, 1 radians, 2 turns per minute
// read as sixths, 3 turns.
constexpr std::array<double, 4> StepperUnitFactors = {1.0, 57.2958, 6.0, 360.0};

// Truncated toward zero; values past the integer's range (and NaN, as 0)
// saturate instead of being undefined.
template <typename Integer>
Integer Truncated(double value)
{
    // Comparisons with NaN are false, so without this test NaN would fall through to the cast
    // below, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // The largest 64-bit integer is rounded up when converted to double, which is why the test
    // below uses >= rather than >. For a 32-bit integer, 3e9 gives 2147483647.
    constexpr double lowest = double(std::numeric_limits<Integer>::min());
    constexpr double highest = double(std::numeric_limits<Integer>::max());
    return value <= lowest ? std::numeric_limits<Integer>::min()
           : value >= highest ? std::numeric_limits<Integer>::max()
                              : Integer(value);
}

// Values as the driver takes them: speed in tenths of a step, acceleration and distance in whole
// steps. Only the speed can be negative.
struct StepperMotion {
    int speed = 0;
    int acceleration = 0;
    int distance = 0;
};

// A speed, acceleration and distance of 90 with factor 1 become 2400, 240 and 240, since 90
// degrees are 240 of the 960 steps and speed counts tenths. The speed limit of 19200 is two turns
// per second, or 720 degrees. A speed other than zero and below 36 degrees per second is raised to
// 960 with its sign kept, while zero stays zero.
StepperMotion ConvertStepperMotion(double speed, double acceleration, double distance, double factor, int unit)
{
    // Multiplied before dividing, so whole degrees give whole steps.
    double s = std::clamp(speed * factor * 10.0 * StepsPerTurn / DegreesPerTurn, -FastestStepperSpeed,
                          FastestStepperSpeed);
    // The device does not step slower than one turn per ten seconds.
    if (s > 0.0 && s < StepsPerTurn)
        s = StepsPerTurn;
    else if (s < 0.0 && s > -StepsPerTurn)
        s = -StepsPerTurn;
    // Negative accelerations become 0. Results above 48000, including those just limited to 65535,
    // are sent as 0 too, so the upper limit never reaches the driver.
    double a = std::clamp(acceleration * factor * StepsPerTurn / DegreesPerTurn, 0.0, LargestAcceleration);
    if (a > AccelerationCutOff)
        a = 0.0;
    // In unit 2 the factor of 6 turns turns per minute into degrees per second. A distance is in
    // turns there and needs 360, hence the further 60: a distance of 1 gives 16, then 960 steps,
    // one full turn.
    double d = distance * factor * StepsPerTurn / DegreesPerTurn;
    if (unit == 2)
        d *= 60.0;
    d = std::clamp(d, 0.0, LongestDistance);
    StepperMotion motion{Truncated<int>(s), Truncated<int>(a), Truncated<int>(d)};
    // A short move still moves.
    if (distance != 0.0 && motion.distance == 0)
        motion.distance = 2;
    return motion;
}

}  // namespace

bool BLEInterface::HasDriverOfType(std::initializer_list<int> types) const
{
    // False without a driver, so code that runs after a true result may use m_driver without
    // testing it again.
    return m_driver && std::find(types.begin(), types.end(), GetType()) != types.end();
}

// A disabled output counts as level 0. This is how the amplitude setters switch an output off
// without a separate command.
int BLEInterface::EnabledLevel(const QuarvoOutput& output)
{
    return output.IsEnabled() ? Truncated<int>(output.GetDCVoltage()) : 0;
}

// Takes at most four bytes, since the copy into the buffer is not bounded, and needs a driver that
// the caller has already checked. Unused bytes are not sent because the length is that of the
// list.
bool BLEInterface::SendAccessoryBytes(std::initializer_list<quint8> bytes)
{
    std::array<quint8, 4> buffer{};
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    return m_driver->SendAccessoryCommand(buffer.data(), int(bytes.size()));
}

// ---- Commands ----

bool BLEInterface::CalibrateCo2()
{
    if (!m_driver)
        return false;
    // The follow-up is sent whether or not the zero command succeeded, and the result reports the
    // zero command alone.
    const bool zeroed = m_driver->SendCo2ZeroCommand();
    m_driver->SendCo2FollowUp();
    return zeroed;
}

bool BLEInterface::CalibrateEthanol(int mode)
{
    static_cast<void>(mode);
    qWarning("BLEInterface::CalibrateEthanol: no device command");
    return false;
}

bool BLEInterface::CalibrateAirQuality(int mode)
{
    static_cast<void>(mode);
    qWarning("BLEInterface::CalibrateAirQuality: no device command");
    return false;
}

bool BLEInterface::SetDeviceParameter(int a, int b, int value)
{
    // Read as unsigned: a negative index is out of range too.
    if (!m_driver || unsigned(a) >= DeviceParameterRows || unsigned(b) >= DeviceParameterRows)
        return false;
    // The pair is flattened with a running fastest: a = 2 and b = 3 give 17, and the range is 0 to
    // 24. Only the low byte of value is sent.
    return m_driver->CustomSetParameter(a + DeviceParameterRows * b, quint8(value));
}

bool BLEInterface::SetColorOrMode(int a, int b)
{
    if (HasDriverOfType({RawData}))
        return m_driver->CustomSetColor(quint32(a), quint8(b));
    if (!HasDriverOfType({LightSource}))
        return false;
    // The colour follows three bytes of 0xFF, lowest byte first: 0x123456 is sent as 0x56, 0x34,
    // 0x12. The top byte of a and the whole of b are not used for this device.
    const std::array<quint8, 6> colour = {0xFF, 0xFF, 0xFF, quint8(a), quint8(a >> 8), quint8(a >> 16)};
    return m_driver->SendLightSourceData(LightSourceColourCode, colour.data(), int(colour.size()));
}

bool BLEInterface::RequestAccessoryStatus()
{
    return m_driver && m_driver->CustomRequestAccessoryStatus();
}

bool BLEInterface::SendAccessoryCommand(int a, int value)
{
    return m_driver && m_driver->SendPortAccessoryCommand(a, value);
}

bool BLEInterface::MoveServo(int mode, int position, int duration)
{
    if (!m_driver)
        return false;
    // Seconds to milliseconds. Limiting before the multiplication keeps a large duration from
    // overflowing: 61 and above give 60000, negative values give 0.
    const int t = duration < 0 ? 0 : duration > ServoLongestMs / 1000 ? ServoLongestMs : duration * 1000;
    int p = 0;
    int q = 0;
    // Bits 1 and 2 of mode choose the motion and bit 0 the servo, so mode 3 is motion 2 on the
    // second servo. Motion 6 is refused. For motion 0, positions 90 and -90 give 60 and 240; for
    // motion 2, 100 and -100 give 130 and 170.
    switch (mode & ServoMotionBits) {
    case 0:
        p = int(ServoCentre - std::clamp(position, -90, 90));
        q = ServoFullScale;
        break;
    case 2:
        // The position is a speed here.
        p = int(ServoCentre - 0.2 * std::clamp(position, -100, 100));
        q = ServoFullScale;
        break;
    // Both values stay 0 here, so the position has no effect, but the duration is still sent.
    case 4:
        break;
    default:
        return false;
    }
    const bool second = (mode & ServoSecondFlag) != 0;
    // Both servos are given the same numbers; the two flags, one always the opposite of the other,
    // tell which servo the command is for.
    return m_driver->CustomMoveServo(!second, p, q, t, second, p, q, t);
}

// Converts both motors' requests to steps and sends them in one driver call. A unit outside 0 to 3
// is refused, because it indexes the factor table.
bool BLEInterface::MoveSteppers(int flag1, double speed1, double acceleration1, double distance1, int flag2,
                                double speed2, double acceleration2, double distance2, int unit)
{
    if (!m_driver || unit < 0 || unit >= int(StepperUnitFactors.size()))
        return false;
    // One factor per motor, since the geared sensor may be on either channel. It makes the motor
    // turn six times as far: 90 degrees become 1440 steps instead of 240. The speed and
    // acceleration grow in the same way before their limits are applied.
    std::array<double, 2> factors = {StepperUnitFactors[size_t(unit)], StepperUnitFactors[size_t(unit)]};
    if (GetChannelList().size() >= 2)
        for (int motor = 0; motor < 2; ++motor)
            if (const QuarvoSensor* sensor = SensorOn(motor); sensor && sensor->GetId() == GearedStepperSensorId)
                factors[size_t(motor)] *= GearFactor;
    const StepperMotion first = ConvertStepperMotion(speed1, acceleration1, distance1, factors[0], unit);
    const StepperMotion second = ConvertStepperMotion(speed2, acceleration2, distance2, factors[1], unit);
    return m_driver->CustomMoveSteppers(flag1 != 0, first.speed, first.acceleration, first.distance, flag2 != 0,
                                        second.speed, second.acceleration, second.distance);
}

bool BLEInterface::SendRawCustomCommand(int a, int b, const quint8* data)
{
    if (!m_driver || !data)
        return false;
    return m_driver->CustomSendRaw(quint8(a), quint16(b), data);
}

bool BLEInterface::GetStepperInfo(int& value1, int& value2, int& value3, int& value4)
{
    // The driver fills a local array first, so the four results are untouched when the call fails.
    std::array<int, 4> values{};
    if (!m_driver || !m_driver->CustomGetStepperInfo(values))
        return false;
    value1 = values[0];
    value2 = values[1];
    value3 = values[2];
    value4 = values[3];
    return true;
}

bool BLEInterface::GetServoInfo(bool& flag1, bool& flag2)
{
    return m_driver && m_driver->CustomGetServoInfo(flag1, flag2);
}

// Finds the line y = slope * x + offset for a display mode. Modes 1 and 2 use the calibration of a
// measurement on the first or second channel, modes 3 and 4 a fixed slope, and others the identity
// line. For modes 1 and 2 the caller must make sure that the channel has a sensor, as
// SetVectorDisplayScale does.
bool BLEInterface::VectorDisplayLine(int mode, double& slope, double& offset) const
{
    slope = 1.0;
    offset = 0.0;
    if (mode == 3 || mode == 4) {
        slope = 0.000001;
        return true;
    }
    if (mode != 1 && mode != 2)
        return true;
    const QuarvoSensor* sensor = SensorOn(mode == 1 ? 0 : 1);
    const QuarvoMeasurement* calibrated = sensor->FindMeasurementById(mode == 1 ? 1 : 3);
    // Without the measurement the identity line set above stands and counts as a success. A
    // measurement without its macro is the one case that returns false.
    if (!calibrated)
        return true;
    if (!calibrated->GetMacro())
        return false;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    calibrated->GetCalibrationPoint1(x1, y1);
    calibrated->GetCalibrationPoint2(x2, y2);
    // Points with the same x have no slope, so 1 is used. This also covers points that could not
    // be read and are still all zero.
    slope = x2 != x1 ? (y2 - y1) / (x2 - x1) : 1.0;
    // Mode 1 takes its offset from another measurement of the sensor; when
    // that one or its macro is missing, no offset is taken off.
    const QuarvoMeasurement* offsetMeasurement = mode == 1 ? sensor->FindMeasurementById(4) : calibrated;
    const double held =
        offsetMeasurement && offsetMeasurement->GetMacro() ? offsetMeasurement->GetMacro()->GetZeroOffset() : 0.0;
    // Mean y minus slope times mean x, so the line passes through the middle of the two points.
    // Points (1, 10) and (3, 20) give slope 5 and offset (30 - 4 * 5) * 0.5 = 5; a held zero
    // offset of 2 leaves 3.
    offset = ((y2 + y1) - (x2 + x1) * slope) * 0.5 - held;
    return true;
}

// Sends the line to the cart's display. Mode 0 keeps the remembered mode and scale and sends the
// line again, which lets a caller refresh the display after a calibration has changed.
bool BLEInterface::SetVectorDisplayScale(int mode, double scale)
{
    if (!HasDriverOfType({Cart}) || m_detectedAccessoryType != DisplayKind || GetChannelList().size() < 4 ||
        !SensorOn(0) || !SensorOn(1))
        return false;
    if (mode != 0) {
        // Remembered before the line is worked out, so the new mode and scale stay in force for a
        // later mode 0 call even if this one fails.
        m_vectorDisplayMode = mode;
        m_vectorDisplayScale = scale;
    }
    double slope = 1.0;
    double offset = 0.0;
    if (!VectorDisplayLine(m_vectorDisplayMode, slope, offset))
        return false;
    // The device counts modes from 0. Slope and offset are scaled so that a value equal to the
    // display scale comes out as 5.5: with a scale of 11, a slope of 2 is sent as 1.
    return m_driver->CustomSetVectorDisplay(quint8(m_vectorDisplayMode - 1),
                                            float(slope * DisplayFullScale / m_vectorDisplayScale),
                                            float(offset * DisplayFullScale / m_vectorDisplayScale));
}

bool BLEInterface::FireAccessory()
{
    if (!m_driver || !HasFiringAccessory())
        return false;
    return SendAccessoryBytes({MotorCommand, 0});
}

bool BLEInterface::HasFiringAccessory() const
{
    return m_detectedAccessoryType == 2 || m_detectedAccessoryType == 5;
}

// Sends the trigger that SetAccessoryTrigger stored; the caller must have checked the driver. A
// distance of 1.5 goes as code 2 with value 15 and a time of 0.25 as code 3 with value 250. Other
// kinds send code 0 with the flag off.
void BLEInterface::SendAccessoryTrigger()
{
    int code = 0;
    int value = 0;
    if (m_accessoryTriggerKind == DistanceAccessoryTrigger) {
        code = 2;
        value = int(m_accessoryTriggerValue * 10.0);
    } else if (m_accessoryTriggerKind == TimeAccessoryTrigger) {
        code = 3;
        value = int(m_accessoryTriggerValue * 1000.0);
    }
    m_driver->CustomSetChannelValue(code, code != 0, value);
}

// Stores the trigger without sending anything. It reaches the device when SendAccessoryTrigger
// runs.
bool BLEInterface::SetAccessoryTrigger(int kind, double value)
{
    m_accessoryTriggerKind = kind;
    m_accessoryTriggerValue = value;
    return true;
}

// The caller's bytes are ignored; the device type alone decides what is sent. The bus adapter gets
// a one-byte command for the given channel, while the tare-and-read device uses channel 0 whatever
// the index is.
bool BLEInterface::SendSensorCommand(int channelIndex, const quint8*, int)
{
    if (!m_driver)
        return false;
    if (GetType() == BusAdapter) {
        const quint8 command = SpiSensorCommand;
        return m_driver->XferQuadrinSpiData(channelIndex, &command, 1, nullptr, 0);
    }
    if (GetType() != TareAndReadType || !m_driver->CustomTare())
        return false;
    // Blocks the calling thread for half a second. A reading taken sooner would come from a sensor
    // that has not settled after the tare.
    Platform::SleepMilliseconds(TareSettleMs);
    std::array<quint8, TaredReadingBytes> reading{};
    QuarvoSensor* sensor = SensorOn(0);
    if (!m_driver->ReadOneSample(0, reading.data(), int(reading.size())) || !sensor)
        return false;
    return sensor->DecodeSamples(reading.data(), int(reading.size()), true);
}

bool BLEInterface::SetSensorParameter(int channelIndex, int word, double length)
{
    if (!m_driver || channelIndex < 0 || channelIndex >= int(GetChannelList().size()) || !SensorOn(channelIndex))
        return false;
    // This device takes the word as a whole and ignores length.
    if (GetType() == SensorParameterType)
        return m_driver->CustomSetSensorParameter(quint16(word));
    // The header, the word's two bytes and zeros up to length bytes after
    // the header; the word always goes whole.
    std::array<quint8, SingleReadingBytes> command{SpiSensorParameter, quint8(word & 0xFF), quint8((word >> 8) & 0xFF)};
    // The condition is written in the positive and negated so that a NaN length is refused too.
    // The upper limit keeps length plus the header byte within the buffer.
    if (GetType() != BusAdapter || !(length >= 2 && length < double(command.size())))
        return false;
    // The added one is the header: length 2 sends three bytes, length 5 sends six, of which the
    // last three are zeros.
    return m_driver->XferQuadrinSpiData(channelIndex, command.data(), int(length) + 1, nullptr, 0);
}

bool BLEInterface::SetDeviceSwitch(int value)
{
    if (!m_driver)
        return false;
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    // Holding Shift and Control together overrides the caller's value with 1.
    const bool forced = keyboard.IsShiftHeld() && keyboard.IsControlHeld();
    return m_driver->CustomSetSwitch(forced ? 1 : quint8(value));
}

bool BLEInterface::SetDrivepodOutputs(int, int value1, int value2)
{
    if (GetType() != Drivepod)
        return false;
    // Both values are kept in the object, so SendDrivepodOutputs can send them again without being
    // given them.
    m_drivepodOutputValues = {value1, value2};
    SendDrivepodOutputs();
    return false;
}

void BLEInterface::SendDrivepodOutputs()
{
    if (m_driver)
        m_driver->CustomSetOutputs(quint16(m_drivepodOutputValues[0]), quint16(m_drivepodOutputValues[1]));
}

bool BLEInterface::SetDrivepodMode(int value)
{
    return HasDriverOfType({Drivepod}) && m_driver->CustomSetMode(quint8(value));
}

bool BLEInterface::ReadDrivepodInput(bool& input)
{
    // The driver also returns a number with the input state; it is dropped here because callers
    // get only the flag.
    int value = 0;
    return HasDriverOfType({Drivepod}) && m_driver->CustomReadInput(input, value);
}

bool BLEInterface::ReadOdoProbeInfo(int& version1, int& version2, QString& serial)
{
    return HasDriverOfType({OdoProbe}) && m_driver->ReadOdoProbeInfo(version1, version2, serial);
}

bool BLEInterface::SetDeviceOption(bool flag)
{
    if (!m_driver)
        return false;
    const Platform::IKeyboardState& keyboard = Platform::CurrentKeyboard();
    if (keyboard.IsShiftHeld() && keyboard.IsControlHeld())
        flag = BeeperSilentWhenHeld;
    return m_driver->CustomSetBeeper(flag);
}

// ---- Outputs ----

QVector<Drosk::IOutput*> BLEInterface::GetOutputs() const
{
    // Channels without an output are left out, so a position in the result need not equal the
    // channel's index.
    QVector<Drosk::IOutput*> outputs;
    for (const QuarvoInterfaceChannel* channel : GetChannelList())
        if (channel && channel->GetOutput())
            outputs.append(channel->GetOutput());
    return outputs;
}

// Used for switching on and off alike: the output carries its own enabled state, and the setters
// called here read it. Output types that a device does not handle return false.
bool BLEInterface::SetOutputEnabled(QuarvoOutput* output)
{
    if (!output || !m_driver)
        return false;
    switch (GetType()) {
    case Cart:
    case PowerOutputs:
    case Drivepod:
        return SetOutputAmplitude(output);
    case LightSource:
        // The light source's enable command goes out before the level.
        m_driver->SendLightSourceCommand(LightSourceEnableCode, 1);
        return SetOutputAmplitude(output);
    case SignalGenerator:
    case DutySignalGenerator:
        // The settings are sent before the final wave byte, so a generator that is switched on
        // starts with its wave, frequency, amplitude and duty cycle already in place. Their
        // results are not used; the return value is that of the switch. On a plain signal
        // generator the duty cycle call refuses by itself.
        SetOutputWaveType(output);
        SetOutputFrequency(output);
        SetOutputAmplitude(output);
        SetOutputDutyCycle(output);
        return m_driver->CustomSetWaveByte(output->IsEnabled() ? 1 : 0);
    case RawData:
        if (output->GetType() == RawDataLevelType)
            return SetOutputAmplitude(output);
        return output->GetType() == RawDataFrequencyType && SetOutputFrequency(output);
    case RequestedChannels:
        return output->GetType() == RawDataFrequencyType && SetOutputFrequency(output);
    case MeltTempApparatus:
        return output->GetType() >= HeaterPeriodType && output->GetType() <= FanParameterType &&
               SetOutputAmplitude(output);
    default:
        return false;
    }
}

bool BLEInterface::SetOutputWaveType(QuarvoOutput* output)
{
    if (!output || !HasDriverOfType({SignalGenerator, DutySignalGenerator}))
        return false;
    const int wave = output->GetWaveType();
    // Guards the table lookup below, which covers the wave types from Sine to DC in that order.
    if (wave < QuarvoOutput::Sine || wave > QuarvoOutput::DC)
        return false;
    return m_driver->CustomSetByte(DeviceWaveCodes[size_t(wave - QuarvoOutput::Sine)]);
}

bool BLEInterface::SetOutputFrequency(QuarvoOutput* output)
{
    if (!output || !m_driver)
        return false;
    // Generators get the frequency in thousandths, 2.5 as 2500, even while the output is disabled,
    // because they are switched by the wave byte instead.
    if (GetType() == SignalGenerator || GetType() == DutySignalGenerator)
        return m_driver->CustomSetFrequency(quint32(Truncated<qint32>(output->GetFrequency() * 1000.0)));
    if (output->GetType() != RawDataFrequencyType || (GetType() != RawData && GetType() != RequestedChannels))
        return false;
    // Disabled outputs ask for 0, which stops them. For RawData 2 becomes 0 and 3 is sent as it
    // is; for RequestedChannels 19 becomes 0 and 20 is sent.
    const int f = output->IsEnabled() ? Truncated<int>(output->GetFrequency()) : 0;
    // Below what the device can make, the output stops.
    if (GetType() == RawData)
        return m_driver->CustomSetPeriod(f < ShortestRawDataPeriod ? 0 : f);
    return m_driver->CustomSetWord(f < LowestRequestedFrequency ? 0 : f);
}

bool BLEInterface::SetOutputDutyCycle(QuarvoOutput* output)
{
    if (!output || !HasDriverOfType({DutySignalGenerator}))
        return false;
    // Spreads 0 to 100 over the full unsigned 32-bit range: 100 gives 4294967295 and 50 gives
    // 2147483647. The detour through a 64-bit integer is needed because the upper half does not
    // fit a signed 32-bit one.
    return m_driver->CustomSetDutyCycle(quint32(Truncated<qint64>(output->GetDutyCycle() * DutyCycleScale)));
}

// Also the way to switch most devices' outputs off, as the level is 0 for a disabled output. The
// meaning of the level and its limits depend on the device type.
bool BLEInterface::SetOutputAmplitude(QuarvoOutput* output)
{
    if (!output || !m_driver)
        return false;
    const int level = EnabledLevel(*output);
    switch (GetType()) {
    case Cart:
        // The level is sent as a signed byte in two's complement, so -50 goes out as 206. Limiting
        // it first keeps it from wrapping into the opposite direction.
        if (m_detectedAccessoryType == AccessoryMap::Fan && output->GetType() == AccessoryMap::FanOutputType)
            return SendAccessoryBytes({FanCommand, quint8(qint8(std::clamp(level, -100, 100)))});
        if (m_detectedAccessoryType == AccessoryMap::Motor && output->GetType() == AccessoryMap::MotorOutputType) {
            // Tenths in a signed 16-bit value, low byte first: -2.5 becomes -25 and is sent as
            // 0xE7, 0xFF. Scaling happens before truncation, so the first decimal survives, which
            // the whole-number level would have lost.
            const qint16 v = qint16(
                std::clamp(Truncated<int>(output->IsEnabled() ? output->GetDCVoltage() * 10.0 : 0.0), -1000, 1000));
            return SendAccessoryBytes({MotorCommand, quint8(v & 0xFF), quint8((quint16(v) >> 8) & 0xFF)});
        }
        return false;
    case LightSource: {
        if (GetChannelList().size() < 3)
            return false;
        const QuarvoInterfaceChannel* channel = FindChannelOfOutput(output);
        // Channels other than 1 and 2, and an output without a channel, use index 0. Commands 1 to
        // 3 get the fixed value and 4 to 6 the level, so channel 2 sends commands 3 and 6.
        const int index = channel && (channel->GetIndex() == 1 || channel->GetIndex() == 2) ? channel->GetIndex() : 0;
        m_driver->SendLightSourceCommand(index + 1, 255);
        return m_driver->SendLightSourceCommand(index + 4, std::clamp(level, 0, 255));
    }
    case SignalGenerator:
    case DutySignalGenerator:
        // Sent in thousandths, 1.5 as 1500, and without regard to the enabled state, which the
        // generators take from the wave byte.
        return m_driver->CustomSetAmplitude(quint16(Truncated<int>(output->GetDCVoltage() * 1000.0)));
    case PowerOutputs:
        // Ordinals count from 1 and the driver's outputs from 0.
        return m_driver->CustomSetOutputLevel(output->GetOrdinal() - 1, level);
    case RawData:
        // Ordinal 1 gives parameter 25, the first one past the 0 to 24 that SetDeviceParameter can
        // reach.
        return output->GetType() == RawDataLevelType &&
               m_driver->CustomSetParameter(output->GetOrdinal() + RawDataParameterBase, quint8(level));
    case Drivepod:
        // Both of the device's outputs get the same level; SetDrivepodOutputs is the call that
        // sets them apart.
        return m_driver->CustomSetOutputs(quint16(level), quint16(level));
    case MeltTempApparatus:
        // The output's type picks one of three driver commands. The heater level is sent as one
        // byte, the other two as 16-bit values.
        if (output->GetType() == HeaterLevelType)
            return m_driver->CustomSetLevelByte(quint8(level));
        if (output->GetType() == FanParameterType)
            return m_driver->CustomSetSensorParameter(quint16(level));
        if (output->GetType() == HeaterPeriodType)
            return m_driver->CustomSetPeriod(quint16(level));
        return false;
    default:
        return false;
    }
}
