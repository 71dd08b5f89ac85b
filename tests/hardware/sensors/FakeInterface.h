#pragma once

#include "hardware/sensors/QuarvoInterface.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoOutput.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace HardwareTestSupport {

// An interface whose answers the test scripts: a period limit, rate-linked
// sensors, drivers, a sensor memory that the stored-value commands read and
// write, a stored constant, and a log of every call the sensor model made.
class FakeInterface final : public QuarvoInterface {
public:
    explicit FakeInterface(int type = 1, InterfaceEnvironment environment = {}) : QuarvoInterface(type, environment) {}

    // A channel of the interface's own list with that index.
    QuarvoInterfaceChannel* AddChannel(int index)
    {
        return AppendChannel(std::make_unique<QuarvoInterfaceChannel>(index, this, Hardware()));
    }
    double LimitSampleRate(const Drosk::ISensor*, double period, bool burst) override
    {
        Log(QStringLiteral("LimitSampleRate %1 %2").arg(period).arg(burst));
        return limitAnswer < 0 ? period : limitAnswer;
    }
    std::vector<Drosk::ISensor*> GetRateLinkedSensors(const Drosk::ISensor*) override { return rateLinked; }
    bool IsChannelConnected(const Drosk::IInterfaceChannel*) const override { return channelsConnected; }
    bool GetSelectableSensors(int channelIndex, QVector<QPair<QString, int>>& sensors, bool) const override
    {
        if (channelIndex != portChannel)
            return false;
        sensors += selectable;
        return true;
    }
    bool CanSetPortValue(int channelIndex, int, int) const override { return channelIndex == portChannel; }
    int GetPortValue(int channelIndex) const override { return channelIndex == portChannel ? portValue : 0; }
    bool SetPortValue(int channelIndex, int value) override
    {
        if (!CanSetPortValue(channelIndex, 0, 0))
            return false;
        portValue = value;
        return true;
    }
    bool HasUsbDriver() const override { return usbDriver; }
    bool HasBleDriver() const override { return bleDriver || bleDriverObject; }
    QuarvoBLEDriver* GetBLEDriver() const override { return bleDriverObject; }
    int GetUsbTransportKind() const override { return usbTransportKind; }
    bool IsReady() const override { return ready; }
    MacroSamplePair ReadSingleValue(QuarvoMeasurement*) override
    {
        Log(QStringLiteral("ReadSingleValue"));
        return {};
    }
    bool IsSensorSettled(const QuarvoMeasurement*, bool* fastRate) const override
    {
        if (fastRate)
            *fastRate = triggersFast;
        return triggers;
    }
    bool SetSampleMode(const Drosk::ISensor*, bool unzero) override
    {
        Log(QStringLiteral("SetSampleMode %1").arg(unzero));
        return true;
    }
    bool SendTareCommand(int channel) override
    {
        Log(QStringLiteral("SendTareCommand %1").arg(channel));
        return true;
    }
    bool SendZeroCommand(int channel, int length, const quint8*) override
    {
        Log(QStringLiteral("SendZeroCommand %1 %2").arg(channel).arg(length));
        return true;
    }
    bool ApplyMode(int mode, double value) override
    {
        Log(QStringLiteral("ApplyMode %1 %2").arg(mode).arg(value));
        return false;
    }
    bool WriteSensorBytes(int channel, int count, const quint8* bytes) override
    {
        written[channel].push_back(std::vector<quint8>(bytes, bytes + count));
        // Command 54 asks for the stored value back.
        if (count == 1 && bytes[0] == 54)
            pendingReply = storedValue;
        if (count == 5 && bytes[0] == 51)
            std::memcpy(storedValue, bytes + 1, 4);
        return !sensorWritesFail;
    }
    bool ReadSensorBytes(int, int count, quint8* buffer) override
    {
        if (!scriptedReads.empty()) {
            const std::vector<quint8> reply = std::move(scriptedReads.front());
            scriptedReads.pop_front();
            if (int(reply.size()) != count)
                return false;
            std::memcpy(buffer, reply.data(), reply.size());
            return true;
        }
        if (count != 4)
            return false;
        std::memcpy(buffer, pendingReply, 4);
        return true;
    }
    // The user calibration block in the sensor's memory.
    bool ReadUserCalibrationBytes(int, int count, quint8* buffer) override
    {
        ++calibrationReads;
        if (calibrationReadFails || count != calibrationMemory.size())
            return false;
        std::memcpy(buffer, calibrationMemory.constData(), size_t(count));
        return true;
    }
    bool WriteUserCalibration(int channel, const quint8* bytes, int count) override
    {
        // No bytes: the interface stores the sensor's current calibration.
        if (count == 0) {
            Log(QStringLiteral("StoreUserCalibration %1").arg(channel));
            return userCalibrationAnswer;
        }
        calibrationMemory = QByteArray(reinterpret_cast<const char*>(bytes), count);
        ++calibrationWrites;
        return true;
    }
    bool ResetUserCalibration(int channel) override
    {
        Log(QStringLiteral("ResetUserCalibration %1").arg(channel));
        return userCalibrationAnswer;
    }
    bool RestoreFactoryCalibration(int mode) override
    {
        Log(QStringLiteral("RestoreFactoryCalibration %1").arg(mode));
        return true;
    }
    bool GetSensorConstant(double& value) override
    {
        if (!hasConstant)
            return false;
        value = constant;
        return true;
    }
    bool SetSensorConstant(double value) override
    {
        Log(QStringLiteral("SetSensorConstant %1").arg(value));
        constant = value;
        hasConstant = true;
        return true;
    }
    bool ResetSensorConstant() override
    {
        Log(QStringLiteral("ResetSensorConstant"));
        return true;
    }
    bool SetMeasurementRange(int channel, int position, int valueIndex) override
    {
        Log(QStringLiteral("SetMeasurementRange %1 %2 %3").arg(channel).arg(position).arg(valueIndex));
        return true;
    }

    void OnProbeChanged(int first, int second) override
    {
        Log(QStringLiteral("OnProbeChanged %1 %2").arg(first).arg(second));
    }
    // Logs the state the output asks for.
    bool SetOutputEnabled(QuarvoOutput* output) override
    {
        Log(QStringLiteral("SetOutputEnabled %1").arg(output->IsEnabled()));
        return outputAnswer;
    }

    void Log(const QString& call) { calls.append(call); }

    // Negative: the period unchanged.
    double limitAnswer = -1.0;
    std::vector<Drosk::ISensor*> rateLinked;
    bool usbDriver = false;
    bool bleDriver = false;
    QuarvoBLEDriver* bleDriverObject = nullptr;
    // Answers of the sensor reads, in order, ahead of the stored value;
    // a read of another length than the answer's fails.
    std::deque<std::vector<quint8>> scriptedReads;
    int usbTransportKind = 0;
    bool ready = false;
    // Whether a trigger can watch a measurement, and at a fast rate.
    bool triggers = false;
    bool triggersFast = false;
    bool channelsConnected = true;
    // Whether the device takes an output's on/off state; the base refuses.
    bool outputAnswer = false;
    // The one channel index with a port and sensors to choose from.
    int portChannel = -1;
    int portValue = 0;
    QVector<QPair<QString, int>> selectable;
    std::map<int, std::vector<std::vector<quint8>>> written;
    quint8 storedValue[4] = {};
    const quint8* pendingReply = storedValue;
    bool hasConstant = false;
    double constant = 0.0;
    QStringList calls;
    QByteArray calibrationMemory = QByteArray(488, '\0');
    bool calibrationReadFails = false;
    // What storing and resetting the sensor's own user calibration answer.
    bool userCalibrationAnswer = true;
    bool sensorWritesFail = false;
    int calibrationReads = 0;
    int calibrationWrites = 0;
};

}  // namespace HardwareTestSupport
