// The device-specific sub-commands of CUSTOM_CMD: byte 0 of the payload is
// the sub-command, whose meaning the device type gives.

#include "hardware/bluetooth/QuarvoBLEDriver.h"

#include <QtCore/QDebug>
#include <QtCore/QtEndian>

namespace {

// Builds the payloads of the device-specific commands and sends them through Custom, which fixes
// the service, the command code and the kind of wait. Sub starts a payload with the sub-command
// byte, and each method appends its fields in wire order. The numbers are not unique: sub-command
// 1, for example, serves a tare, a switch, a beeper and a register read. Nothing here checks the
// device type, so the caller must pick the method that fits the connected device.
constexpr quint8 OutputLevelMarker = 0xB2;
// Shares a byte with the index in CustomSetChannelValue, so an index has to stay below 128 to be
// told apart from the flag.
constexpr quint8 ChannelValueHighBit = 0x80;
constexpr int BeeperOnValue = 1000;

// Returns the payload by value, so that callers can go on chaining fields after the sub-command.
CommandPayload Sub(int subCommand)
{
    CommandPayload payload;
    payload.U8(quint32(subCommand));
    return payload;
}

// Byte 1 of both motion commands.
quint32 MotionFlags(bool flagA, bool flagB)
{
    return quint32(flagA ? 1 : 0) | quint32(flagB ? 2 : 0);
}

}  // namespace

// Passing an Answer is optional; the setters leave it out and report only whether the exchange
// succeeded.
bool QuarvoBLEDriver::Custom(const CommandPayload& payload, int timeoutMs, Answer* answer)
{
    return Exchange(0, SensorCommand::CustomCmd, payload, Wait::Generic, timeoutMs, answer);
}

// Allows 2000 ms, twice the wait the reading methods here ask for.
bool QuarvoBLEDriver::CustomTare()
{
    return Custom(Sub(1), 2000);
}

bool QuarvoBLEDriver::CustomSetSwitch(int value)
{
    return Custom(Sub(1).U8(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetByte(int value)
{
    return Custom(Sub(1).U8(quint32(value)));
}

// The argument is inverted on the wire: silent sends 0, and sound sends 1000.
bool QuarvoBLEDriver::CustomSetBeeper(bool silent)
{
    return Custom(Sub(1).U16(silent ? 0 : BeeperOnValue));
}

bool QuarvoBLEDriver::CustomSetOutputs(int first, int second)
{
    return Custom(Sub(1).U16(quint32(first)).U16(quint32(second)));
}

bool QuarvoBLEDriver::CustomSetMeltTempRamp(int target, int rate)
{
    return Custom(Sub(1).U8(quint32(target)).U8(quint32(rate)));
}

// Returns -1 if the exchange fails, and 0 if the answer is not exactly two bytes long. A register
// value lies between 0 and 65535, so -1 cannot be mistaken for one.
int QuarvoBLEDriver::CustomReadRegister()
{
    Answer answer;
    if (!Custom(Sub(1), 1000, &answer))
        return -1;
    return answer.length == 2 ? qFromLittleEndian<quint16>(answer.payload.data()) : 0;
}

bool QuarvoBLEDriver::CustomSetParameter(int index, int value)
{
    return Custom(Sub(2).U8(quint32(index)).U8(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetChannelValue(int index, bool high, int value)
{
    // Index 2 goes out as 0x02, or as 0x82 when high is set.
    return Custom(Sub(2).U8(quint32(index) | (high ? ChannelValueHighBit : 0)).U16(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetTrigger(int a, int b, int c, int d)
{
    return Custom(Sub(2).U16(quint32(a)).U16(quint32(b)).U16(quint32(c)).U16(quint32(d)));
}

bool QuarvoBLEDriver::CustomSetFrequency(quint32 value)
{
    return Custom(Sub(2).U32(value));
}

bool QuarvoBLEDriver::CustomSetMode(int mode)
{
    return Custom(Sub(2).U8(quint32(mode)));
}

bool QuarvoBLEDriver::CustomSetSensorParameter(int value)
{
    return Custom(Sub(2).U16(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetOutputLevel(int value, int level)
{
    return Custom(Sub(2).U8(quint32(value)).U8(OutputLevelMarker).U8(0).U16(quint32(level)).U8(0).U8(0));
}

bool QuarvoBLEDriver::CustomSetColor(quint32 value, int mode)
{
    return Custom(Sub(3).U32(value).U8(quint32(mode)));
}

// The third values of both sides come last, after b2, unlike in CustomMoveSteppers, where each
// side's three values stay together. The flag byte is 1 for flagA alone, 2 for flagB alone and 3
// for both.
bool QuarvoBLEDriver::CustomMoveServo(bool flagA, int a1, int a2, int a3, bool flagB, int b1, int b2, int b3)
{
    return Custom(Sub(3)
                      .U8(MotionFlags(flagA, flagB))
                      .U16(quint32(a1))
                      .U16(quint32(a2))
                      .U16(quint32(b1))
                      .U16(quint32(b2))
                      .U16(quint32(a3))
                      .U16(quint32(b3)));
}

bool QuarvoBLEDriver::CustomSetAmplitude(quint16 value)
{
    // The field is four bytes wide: the value widened, never stray bytes.
    return Custom(Sub(3).U32(value));
}

bool QuarvoBLEDriver::CustomSetLevelByte(int value)
{
    return Custom(Sub(3).U8(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetPeriod(int value)
{
    return Custom(Sub(4).U16(quint32(value)));
}

bool QuarvoBLEDriver::CustomSetVectorDisplay(int mode, float first, float second)
{
    return Custom(Sub(4).U8(quint32(mode)).F32(first).F32(second));
}

// a3 and b3 can be wider than 16 bits. Their low halves stand in the regular fields, and the bits
// from 16 up follow as two extra bytes at the end. For a3 = 70000 (0x11170) the field holds 0x1170
// and the extra byte 1.
bool QuarvoBLEDriver::CustomMoveSteppers(bool flagA, int a1, int a2, int a3, bool flagB, int b1, int b2, int b3)
{
    return Custom(Sub(4)
                      .U8(MotionFlags(flagA, flagB))
                      .U16(quint32(a1))
                      .U16(quint32(a2))
                      .U16(quint32(a3))
                      .U16(quint32(b1))
                      .U16(quint32(b2))
                      .U16(quint32(b3))
                      .U8(quint32(a3) >> 16)
                      .U8(quint32(b3) >> 16));
}

bool QuarvoBLEDriver::CustomSetWaveByte(int value)
{
    return Custom(Sub(4).U8(quint32(value)));
}

// Byte 0 is the flag and bytes 1 and 2 are the value. A shorter answer returns false and leaves
// both outputs alone.
bool QuarvoBLEDriver::CustomReadInput(bool& flag, int& value)
{
    Answer answer;
    if (!Custom(Sub(4), 1000, &answer) || answer.length < 3)
        return false;
    flag = answer.payload[0] != 0;
    value = qFromLittleEndian<quint16>(answer.payload.data() + 1);
    return true;
}

// The count is fixed, so data8 must point to eight bytes.
bool QuarvoBLEDriver::CustomSendRaw(int a, int b, const quint8* data8)
{
    return Custom(Sub(5).U8(quint32(a)).U16(quint32(b)).Bytes(data8, 8));
}

bool QuarvoBLEDriver::CustomStartMeltTempCalibration()
{
    return Custom(Sub(5));
}

bool QuarvoBLEDriver::CustomSetPair(int first, int second)
{
    return Custom(Sub(6).U16(quint32(first)).U16(quint32(second)));
}

bool QuarvoBLEDriver::CustomStartMeltTempCooldown(int value)
{
    return Custom(Sub(7).U16(quint32(value)));
}

// Needs at least eight bytes, two for each of the four values; on failure the array is left
// unchanged.
bool QuarvoBLEDriver::CustomGetStepperInfo(std::array<int, 4>& values)
{
    Answer answer;
    Custom(Sub(8), 1000, &answer);
    if (answer.error != 0 || answer.length < 8) {
        qDebug("Error %d while asking for stepper info: cnt=%d", answer.error, answer.length);
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = qFromLittleEndian<quint16>(answer.payload.data() + 2 * i);
    // Longer answers add bits 16 to 23 of the first two values. With a low word of 4464 and an
    // extra byte of 1, the value becomes 70000. Shorter answers leave these two at 16 bits.
    if (answer.length >= 10) {
        values[0] |= answer.payload[8] << 16;
        values[1] |= answer.payload[9] << 16;
    }
    return true;
}

bool QuarvoBLEDriver::CustomStopMeltTempOperation()
{
    return Custom(Sub(8));
}

bool QuarvoBLEDriver::CustomSetDutyCycle(quint32 value)
{
    return Custom(Sub(9).U32(value));
}

// Sends the same bytes as CustomGetMeltTempStatus, but does not look at the answer.
bool QuarvoBLEDriver::CustomRequestAccessoryStatus()
{
    return Custom(Sub(9));
}

// A status is one byte, so the -1 of a failed exchange stays distinct from it.
int QuarvoBLEDriver::CustomGetMeltTempStatus()
{
    Answer answer;
    if (!Custom(Sub(9), 1000, &answer))
        return -1;
    return answer.payload[0];
}

bool QuarvoBLEDriver::CustomSetWord(int value)
{
    return Custom(Sub(10).U16(quint32(value)));
}

// Each flag is a whole 16-bit word, and any bit set in it counts: the bytes 00 01 00 00 give true
// and false.
bool QuarvoBLEDriver::CustomGetServoInfo(bool& first, bool& second)
{
    Answer answer;
    Custom(Sub(13), 1000, &answer);
    if (answer.error != 0 || answer.length < 4) {
        qDebug("Error %d while asking for servo info: cnt=%d", answer.error, answer.length);
        return false;
    }
    first = qFromLittleEndian<quint16>(answer.payload.data()) != 0;
    second = qFromLittleEndian<quint16>(answer.payload.data() + 2) != 0;
    return true;
}

// False covers a failed exchange and an empty answer as well as a reported zero.
bool QuarvoBLEDriver::CustomIsActive()
{
    Answer answer;
    return Custom(Sub(15), 1000, &answer) && answer.length > 0 && answer.payload[0] != 0;
}
