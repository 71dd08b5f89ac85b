#pragma once

#include <QtCore/QtGlobal>

// The command codes of the wireless sensor protocol: byte 0 of a command
// packet, byte 2 of the generic response that answers it.
namespace SensorCommand {
enum Code : quint8 {
    Nop = 0,
    SetSamplePeriod = 1,
    SetSampleSize = 2,
    ReadDeviceName = 4,
    ReadOneSample = 5,
    StartSampling = 6,
    StopSampling = 7,
    RequestSensorId = 8,
    StartBurstXfer = 9,
    WriteBurstData = 10,
    BurstDataDone = 11,
    EraseFlash = 13,
    XferBurstRam = 14,
    XferQdrSpiData = 15,
    DoFirmwareUpgrade = 16,
    GetFirmwareVersion = 21,
    RequestBatteryInfo = 24,
    LogStart = 25,
    LogStop = 32,
    LogStatus = 34,
    WriteNvr = 36,
    ReadNvr = 37,
    DeleteNvr = 38,
    GetUsbBleInfo = 39,
    SetRange = 40,
    SetTriggerMode = 41,
    XferAccessoryCmd = 42,
    SetAccessoryPort = 43,
    EnableRawData = 45,
    SendSyncEvents = 48,
    RwCo2RawCmd = 53,
    LightSourceCmd = 54,
    CustomCmd = 55,
    LogEraseMem = 60,
    ExecuteGlyphet = 61,
    ReadGlyphetStatus = 62,
    GetFwGeneration = 65,
    ProbeMaxPacketSize = 72,
    SetMaxPacketSize = 73,
    BleUsbSetupCmd = 81,
    BleUsbOutCmd = 82,
    BleUsbInCmd = 83,
    BleUsbStatusCmd = 84,
    BleUsbResendCmd = 85,
    SendJtagBit = 87,
    SendJtagBits = 88,
    // Sent by the host, named by nobody.
    SetZeroFlag = 89,
};
}  // namespace SensorCommand

// Sub-commands of RW_CO2_RAW_CMD, to the serial module inside a sensor.
namespace ModuleSubCommand {
enum Code : quint8 {
    Write = 0,
    // Bytes are read back as the answer; the data is the maximum count.
    Read = 1,
    // Sent before every probe command.
    SelectProbe = 2,
    // A deferred part of a longer frame (all parts but the last).
    WriteDeferred = 10,
    // Sent after the carbon-dioxide calibration command.
    CalibrationFollowUp = 11,
};
}  // namespace ModuleSubCommand

// The name of a command code for log messages: the names of codes 0 to 66
// padded with blanks to 22 characters, those from 72 on unpadded, "???" for
// a code without one.
const char* GetCommandName(int code);

// What the device sends on characteristic 3 besides generic responses.
namespace SensorPacket {
constexpr quint8 GenericResponse = 0xC0;
constexpr quint8 BurstData = 0x0A;
constexpr quint8 BurstDone = 0x0B;
constexpr quint8 TunnelData = 0x53;
constexpr quint8 TunnelStatus = 0x54;
constexpr quint8 TimeSyncEvent = 0x81;
constexpr quint8 SensorIdEvent = 0x82;
constexpr quint8 DeviceErrorEvent = 0x83;
constexpr quint8 BatteryEvent = 0x85;
constexpr quint8 BurstBeginEvent = 0x86;
constexpr quint8 BurstEndEvent = 0x87;
constexpr quint8 AccessoryEvent = 0x88;
constexpr quint8 OverloadEvent = 0x89;
constexpr quint8 GlyphetEvent = 0x8A;
constexpr quint8 MeltTempEvent = 0x8B;
constexpr quint8 GMEvent = 0x8C;

// A generic response: [0xC0][error][code][payload].
constexpr int ResponseHeaderLength = 3;
// Longer responses are taken as carrying no payload.
constexpr int LongestResponse = 143;
constexpr int ResponseCapacity = 144;
// The packet size a device that supports large packets negotiates; it
// answers the size probe with a packet of this size.
constexpr int ExtendedPacketSize = 140;

// Characteristics within a service.
constexpr quint32 CommandCharacteristic = 2;
constexpr quint32 ResponseCharacteristic = 3;
constexpr quint32 SampleCharacteristic = 4;
constexpr quint32 AcknowledgeCharacteristic = 5;
// Services 1 to 4 are the channels 0 to 3.
constexpr int ChannelCount = 4;

constexpr quint32 MakerIdBase = 0x4A000000;
constexpr quint32 CharacteristicId(int service, quint32 characteristic)
{
    return MakerIdBase | quint32(service) << 8 | characteristic;
}
}  // namespace SensorPacket
