#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "hardware/bluetooth/IBLEDevice.h"
#include "hardware/bluetooth/protocol/BurstTransfer.h"
#include "hardware/bluetooth/protocol/CommandPayload.h"
#include "hardware/bluetooth/protocol/SampleStream.h"
#include "hardware/bluetooth/protocol/SensorCommands.h"
#include "hardware/bluetooth/protocol/UsbTunnel.h"

class UsbDriver;

// What a wireless device volunteers, as its driver reports it. Calls come on
// the transport's thread (or on the thread whose write failed): a receiver
// records what it needs and acts on it from its own thread. Every operation
// does nothing by default.
class IQuarvoBLEDriverEvents {
public:
    virtual void OnBatteryInfo(int /*millivolts*/, int /*percent*/, bool /*low*/, bool /*charging*/, bool /*full*/) {}
    // One of the channels' sensor ids; channel is the position in the event.
    virtual void OnSensorID(int /*channel*/, int /*sensorId*/) {}
    virtual void OnTimeSync() {}
    virtual void OnInterfaceConnected() {}
    virtual void OnInterfaceDisconnected(int /*code*/) {}
    // The driver is going.
    virtual void OnInterfaceRemoved() {}
    virtual void OnAccessoryDetect(bool /*present*/) {}
    // The transport failed below the GATT level.
    virtual void OnInterfaceError(int /*code*/) {}
    // A write or read did not go out (characteristicId 0: the device reported
    // an error itself).
    virtual void OnDeviceError(quint32 /*characteristicId*/, int /*code*/) {}
    // Raised under the channel's lock: read no samples from inside it.
    virtual void OnBurstBegin(int /*channel*/, quint32 /*timestamp*/) {}
    virtual void OnBurstEnd(int /*channel*/) {}
    virtual void OnGlyphetEvent(int /*event*/, int /*code*/) {}
    virtual void OnMeltTempEvent(int /*event*/) {}
    virtual void OnGMEvent(int /*event*/) {}
    virtual void OnOverload() {}

protected:
    ~IQuarvoBLEDriverEvents() = default;
};

// The device's data logging.
struct BLELogStatus {
    bool loggingActive = false;
    // The device keeps a logging session record.
    bool hasSession = false;
    // Logged data is waiting: a session that logged something.
    bool hasStoredData = false;
    int loggedLength = 0;
    int memoryBytes = 0;
    // The device answered the status request.
    bool answered = false;
};

// The device's radio link and identity.
struct BLEConnectionInfo {
    // The device holds a radio connection at the moment.
    bool connected = false;
    int serial = 0;
    int deviceTransmitSize = 20;
    int deviceReceiveSize = 20;
    int intervalMs = 0;
    int heap = 0;
    // The answer carried the packet sizes.
    bool sizesValid = false;
};

// The host side of the wireless sensor protocol for one device: finds and
// connects it through the scanners, negotiates the packet size, exchanges
// commands and their responses one at a time, keeps the channels' sample
// streams and reports what the device volunteers to one receiver.
//
// Commands go to characteristic 2 of a service (0 the device, 1 to 4 its
// channels); responses and events come on characteristic 3, samples on 4,
// acknowledgements go to 5. Command operations may be called from any
// thread; each exchange holds the command lock, so one command is pending at
// a time. Waits run on the platform clock.
class QuarvoBLEDriver : public IBLEDeviceEvents {
public:
    // Nine coefficients, then the check value.
    using OdoCapCoefficients = std::array<double, 10>;

    QuarvoBLEDriver();
    ~QuarvoBLEDriver() override;
    QuarvoBLEDriver(const QuarvoBLEDriver&) = delete;
    QuarvoBLEDriver& operator=(const QuarvoBLEDriver&) = delete;

    // How the manager makes a temporary driver over a USB device it must
    // identify, and over a connected device a scanner found. The device
    // maker is this driver attached to the device; the USB maker is this
    // driver over the USB-cable device, attached without reading its name.
    using UsbMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(UsbDriver& device)>;
    static UsbMaker& InstalledUsbMaker();
    using DeviceMaker = std::function<std::unique_ptr<QuarvoBLEDriver>(IBLEDevice& device)>;
    static DeviceMaker& InstalledDeviceMaker();

    // --- Link ---------------------------------------------------------------

    // Finds the named device (the computer's scanner first, then the
    // dongle's), connects it, enables its notifications and negotiates the
    // packet size.
    bool Connect(const QString& name);
    // Takes a device the caller has connected; notifications stay as they are.
    void AttachDevice(IBLEDevice* device);
    // Reaches the device through its USB cable (null detaches), through a
    // USB-cable device this driver owns; readName reads the device's two
    // names and gives the device the display name it has over the radio.
    void AttachUsbDriver(UsbDriver* link, bool readName);
    bool Disconnect();
    // A device is attached and its transport reports it connected.
    bool IsDeviceConnected();
    // Becomes the attached device's receiver again (after an owner let the
    // device rest with another receiver or none).
    void ReclaimDevice();
    // The one receiver of the driver's events; null for none.
    virtual void SetEventHandler(IQuarvoBLEDriverEvents* handler);
    // The interface type the device's name gives; 0 without a device.
    virtual int GetDeviceTypeId();
    const QString& GetDeviceName() const { return m_deviceName; }
    // The transport device the driver talks through; null without one.
    IBLEDevice* GetDevice() const { return m_device.load(); }

    int GetSendPacketSize() const { return m_sendPacketSize.load(); }
    int GetRecvPacketSize() const { return m_recvPacketSize.load(); }
    bool HasExtendedPackets() const { return m_extendedPackets.load(); }
    // The device clock's offset from the last time synchronisation, in ms
    // modulo 2048; -1 when none finished.
    int GetTimeOffset() const { return m_timeOffset.load(); }

    // One command exchange: [code][payload cut to the send packet size],
    // then, with a time-out, a wait for the response to that code. False when
    // it did not go out, timed out or was answered with an error.
    // needResponse only goes into the failure message.
    bool SendCommand(int service, int code, const quint8* payload, int length, bool needResponse, int timeoutMs);
    // Writes the bytes unchanged to a characteristic of a service.
    bool SendChannelData(int service, int characteristic, const quint8* bytes, int length, bool needResponse);

    // --- Commands -------------------------------------------------------------

    bool SendNop();
    bool SetSamplePeriod(int channel, quint32 periodMicroseconds, int sampleSize, bool resetOnStart);
    bool SetSampleSize(int channel, int size);
    // Empty on failure.
    QString ReadDeviceName(int which);
    bool ReadOneSample(int channel, quint8* buffer, int count);
    // Resets every channel's sample stream first.
    bool StartSampling(const quint16* values, int count);
    bool StopSampling();
    // Waits for the sensor-id event (or a plain answer): 5000 ms, or
    // timeoutMs for the quick form (50 when not positive).
    bool RequestSensorId(int channel);
    virtual bool RequestSensorIdQuick(int channel, int timeoutMs);
    bool StartFirmwareUpgrade(quint32 address);
    // text, when given, gets the version text after the two numbers.
    bool GetFirmwareVersion(int& major, int& minor, QString* text);
    // The answer comes as the battery event.
    bool RequestBatteryInfo();
    bool StartLogging(quint64 startTimeMs, bool flag);
    bool StopLogging();
    virtual BLELogStatus GetLogStatus();
    // Writes length (1 to 16) bytes as the record.
    virtual bool WriteNvr(int recordTag, const quint8* bytes, int length);
    // Reads at most maxBytes (1 to 16) of the record into buffer; count gets
    // the number of bytes the probe returned.
    virtual bool ReadNvr(int recordTag, quint8* buffer, int maxBytes, int* count);
    bool DeleteNvr(int recordTag);
    // True when the device answered without error, however short the answer.
    virtual bool GetConnectionInfo(BLEConnectionInfo& info);
    bool SetRange(int channel, int measurement, int range);
    // mode 0 none, 1 immediate, 2 rising edge, 3 falling edge; the channel's
    // samples are held back until the burst ends while a mode is set.
    bool SetTriggerMode(int channel, int mode, int level, int preSamples, int postSamples, int source);
    // The first answer byte; -1 on an error or an empty answer, 0 when the
    // command did not go out.
    int SetAccessoryPort(int value);
    bool EnableRawData(int channel, int value);
    bool SendSyncEvents(int count, quint32 parameter1, quint32 parameter2);
    bool SendLightSourceCommand(int a, int b);
    bool SendLightSourceData(int a, const quint8* data, int count);
    bool EraseLogMemory();
    bool ExecuteGlyphet(bool run, int argument);
    bool ReadGlyphetStatus(bool& running, int& code, bool& flag);
    // 1 when the device does not say.
    int GetFirmwareGeneration();
    bool SendZeroFlag(int channel, bool unzero);
    // A vendor query of answerLength bytes over the USB cable; the USB-cable
    // form of the device answers it, a radio link does not.
    virtual bool Query(int /*request*/, quint8* /*answer*/, int /*answerLength*/) { return false; }

    // Device-specific functions of CUSTOM_CMD; the sub-command numbers depend
    // on the device type.
    bool CustomTare();
    bool CustomSetSwitch(int value);
    bool CustomSetByte(int value);
    bool CustomSetBeeper(bool silent);
    bool CustomSetOutputs(int first, int second);
    bool CustomSetMeltTempRamp(int target, int rate);
    // The 16-bit register when the answer is exactly two bytes, else 0; -1
    // when the command failed.
    int CustomReadRegister();
    bool CustomSetParameter(int index, int value);
    bool CustomSetChannelValue(int index, bool high, int value);
    bool CustomSetTrigger(int a, int b, int c, int d);
    bool CustomSetFrequency(quint32 value);
    bool CustomSetMode(int mode);
    bool CustomSetSensorParameter(int value);
    bool CustomSetOutputLevel(int value, int level);
    bool CustomSetColor(quint32 value, int mode);
    // (flag, a1, a2, a3) for the first servo, (flag, b1, b2, b3) the second.
    bool CustomMoveServo(bool flagA, int a1, int a2, int a3, bool flagB, int b1, int b2, int b3);
    bool CustomSetAmplitude(quint16 value);
    bool CustomSetLevelByte(int value);
    bool CustomSetPeriod(int value);
    bool CustomSetVectorDisplay(int mode, float first, float second);
    // Per motor a speed, an acceleration and a 24-bit distance.
    bool CustomMoveSteppers(bool flagA, int a1, int a2, int a3, bool flagB, int b1, int b2, int b3);
    bool CustomSetWaveByte(int value);
    bool CustomReadInput(bool& flag, int& value);
    bool CustomSendRaw(int a, int b, const quint8* data8);
    bool CustomStartMeltTempCalibration();
    bool CustomSetPair(int first, int second);
    bool CustomStartMeltTempCooldown(int value);
    bool CustomGetStepperInfo(std::array<int, 4>& values);
    bool CustomStopMeltTempOperation();
    bool CustomSetDutyCycle(quint32 value);
    bool CustomRequestAccessoryStatus();
    // -1 when the command failed.
    int CustomGetMeltTempStatus();
    bool CustomSetWord(int value);
    bool CustomGetServoInfo(bool& first, bool& second);
    bool CustomIsActive();

    // --- Sample streams -------------------------------------------------------

    // A notification on characteristic 4 of channel's service.
    void ProcessSamplePacket(int channel, const quint8* bytes, int length);
    // Moves whole samples of sampleSize bytes, at most maxBytes, into buffer
    // (null discards them); answers the bytes moved.
    int ReadSamples(int channel, quint8* buffer, int maxBytes, int sampleSize);
    // The device time at which the channel's last triggered burst began; 0
    // before any.
    quint32 GetBurstTimestamp(int channel) const;

    // --- Pass-through channels ------------------------------------------------

    // At most 16 bytes each way to the wired-bus sensor of a channel.
    bool XferSingleQuadrinSpiData(int channel, const quint8* write, int writeCount, quint8* read, int readCount);
    // Any lengths, split into single transfers; more than 16 bytes written
    // cannot be combined with a read.
    bool XferQuadrinSpiData(int channel, const quint8* write, int writeCount, quint8* read, int readCount);
    // Sends the bytes to the accessory and waits up to 1000 ms for the
    // answer, which replaces them; false when the device refused it.
    virtual bool SendAccessoryCommand(quint8* buffer, int length);
    bool SendPortAccessoryCommand(int a, int value);
    // Sub-command and at most 59 data bytes to the serial module.
    bool SendRawModuleCommand(int subCommand, const quint8* data, int count);
    bool WriteRawModule(const quint8* data, int count, bool deferred);
    bool SendCo2ZeroCommand();
    bool SendCo2FollowUp();
    bool ReadOdoProbeInfo(int& version1, int& version2, QString& serial);
    virtual bool WriteOdoCapCoefficients(const OdoCapCoefficients& values);
    bool SendJtagBit(bool tms, bool tdi, bool* tdo);
    // count bits, least significant bit of byte 0 first; tdo may be null.
    bool SendJtagBits(int count, const quint8* tms, const quint8* tdi, quint8* tdo);

    // --- Tunnelled USB requests ----------------------------------------------

    // A vendor request to the device's USB function, carried by the sensor
    // protocol: the device's status (0 success), or -1 when nothing went out
    // or no status completed it in time. actual (may be null) gets the
    // length the device reported.
    int UsbVendorRequestIn(quint8 request, quint16 value, quint16 index, quint8* buffer, int length, int* actual);
    int UsbVendorRequestOut(quint8 request, quint16 value, quint16 index, const quint8* data, int length);

    // --- Bursts and device flash ----------------------------------------------

    // Blocks of 1 to 1024 bytes (at most 32 packets) to and from the device's
    // burst RAM; false when the block did not get across whole.
    bool BurstRead(quint8* buffer, int size);
    bool BurstWrite(const quint8* data, int size);
    // The block size callers use per burst in that direction.
    int GetMaxBurstSize(bool read) const;
    // Erases flash; callers erase 4096-byte sectors with flag 0.
    bool EraseFlash(quint32 address, int length, int flag);
    // Copies between burst RAM and a storage area of the device (read: into
    // burst RAM). result (may be null) gets the answer's 16-bit value, 0 when
    // it has none.
    bool TransferBurstRam(bool read, int location, quint32 address, int length, int* result);

    // --- Transport callbacks --------------------------------------------------

    void OnDataReceived(quint32 characteristicId, const quint8* bytes, int length) override;
    void OnLinkError(int code) override;
    void OnError(quint32 characteristicId, int code) override;
    void OnConnected() override;
    void OnDisconnected(int code) override;

private:
    struct Answer {
        // The command went out.
        bool sent = false;
        int error = -1;
        int length = 0;
        std::array<quint8, SensorPacket::ResponseCapacity> payload{};
    };
    // How an exchange waits and what it logs on failure.
    enum class Wait { None, Generic, Own };
    class StreamAcknowledger;

    // One exchange; the caller holds m_commandMutex.
    bool ExchangeLocked(int service, int code, const quint8* payload, int length, bool needResponse, Wait wait,
                        int timeoutMs, Answer* answer);
    // Locks and exchanges; true when it went out and, if it waited, was
    // answered with error 0.
    bool Exchange(int service, int code, const CommandPayload& payload, Wait wait, int timeoutMs = 0,
                  Answer* answer = nullptr);
    // A CUSTOM_CMD sub-command to service 0.
    bool Custom(const CommandPayload& payload, int timeoutMs = 1000, Answer* answer = nullptr);
    void NegotiatePacketSize();
    void ReleaseDevice(IBLEDevice* device);
    // Lets go of the device and deletes it when it is the USB-cable form
    // this driver made.
    void DropDevice();
    // The cable device's display name from the device's two names.
    void ReadUsbDeviceName();
    // The chunk of one IN tunnel packet: the device's packet less its header.
    int TunnelChunk() const { return m_recvPacketSize.load() - 2; }
    void OnResponse(const quint8* bytes, int length);
    void OnTimeSyncEvent(const quint8* bytes);
    bool OnChannelPacket(int channel, quint32 characteristic, const quint8* bytes, int length);
    void OnDeviceEvent(int service, const quint8* bytes, int length);
    // Raises an event on the receiver, if any, under the receiver lock.
    template <typename Raise>
    void Notify(Raise&& raise);
    bool ReadModule(int maximum, quint8* answer, int& count);
    bool WriteCapGroup(int group, const OdoCapCoefficients& values);

    // The USB connection of the cable form; not owned.
    std::atomic<UsbDriver*> m_linkDriver{nullptr};
    std::atomic<IBLEDevice*> m_device{nullptr};
    // The USB-cable device while m_linkDriver is set.
    std::unique_ptr<IBLEDevice> m_ownedDevice;
    QString m_deviceName;
    // Recursive: a receiver may change receivers from inside an event.
    std::recursive_mutex m_sinkMutex;
    IQuarvoBLEDriverEvents* m_sink = nullptr;

    std::atomic<int> m_timeOffset{-1};
    std::atomic<int> m_syncMaxOffset{0};
    std::atomic<int> m_syncMinOffset{0};
    std::array<std::unique_ptr<SampleStream>, SensorPacket::ChannelCount> m_channels;
    std::unique_ptr<StreamAcknowledger> m_acknowledger;
    std::atomic<int> m_sendPacketSize{20};
    std::atomic<int> m_recvPacketSize{20};
    std::atomic<bool> m_extendedPackets{false};

    // The code whose response is awaited; 0 when none.
    std::atomic<int> m_pendingCommand{0};
    // Standard mutexes, so ThreadSanitizer sees the ordering they give.
    std::mutex m_commandMutex;
    std::mutex m_responseMutex;
    std::condition_variable m_responseSignal;
    // Under m_responseMutex: the last matched response.
    int m_responseError = -1;
    int m_responseLength = 0;
    std::array<quint8, SensorPacket::ResponseCapacity> m_response{};

    UsbTunnel m_tunnel;

    // A burst's packets, on the transport's thread.
    void OnBurstPacket(const quint8* bytes, int length);
    // The passes of a transfer; the caller holds m_commandMutex and has
    // begun m_burst.
    bool RunBurstRead(int size, int chunk);
    bool RunBurstWrite(const quint8* data, int size, int chunk);
    bool SendBurstPacket(int index, const quint8* data, int size, int chunk);
    // Waits on m_responseSignal until the device's done packet came.
    bool WaitForBurstDone(int timeoutMs);
    // Under m_responseMutex.
    BurstTransfer m_burst;

public:
    // --- Programmable logic (QuarvoBLEDriverJtag.cpp) --------------------------
    // One clock of the JTAG pins; tdo gets the captured bit.
    bool JtagIo(bool tms, bool tdi, bool& tdo);
    // `count` bits of both strings (least significant first), 64 a
    // command; the captured bits into `tdo` when given.
    bool JtagShift(int count, const quint8* tms, const quint8* tdi, quint8* tdo);
};
