#pragma once

#include <QtCore/QStringList>

#include <deque>

#include "updates/detection/IBleDeviceQueries.h"
#include "updates/detection/IWiredDeviceQueries.h"

// A wired device answering component detection from the test's script; it
// notes every question.
class ScriptedWiredDevice final : public IWiredDeviceQueries {
public:
    bool GetDeviceInfo(int value, DeviceInfo& answer) override
    {
        asked << QStringLiteral("info %1").arg(value);
        if (!answersInfo)
            return false;
        answer = value == 0 ? info : bridgeInfo;
        return true;
    }
    int GetHardwareGeneration() override
    {
        asked << QStringLiteral("generation");
        return generation;
    }
    int GetCpldVersion(int) override
    {
        asked << QStringLiteral("cpld");
        return cpld;
    }
    bool GetQvxVersions(std::array<quint32, 3>& words) override
    {
        asked << QStringLiteral("qvx");
        words = qvxWords;
        return true;
    }
    bool OpenFile(const QString& path) override
    {
        asked << QStringLiteral("file ") + path;
        return fileOpens;
    }
    quint32 GetBleChipId() override
    {
        asked << QStringLiteral("chip id");
        return bleChipId;
    }

    bool answersInfo = true;
    DeviceInfo info;
    DeviceInfo bridgeInfo;
    int generation = 1;
    int cpld = 0;
    std::array<quint32, 3> qvxWords{};
    bool fileOpens = true;
    quint32 bleChipId = 0;
    QStringList asked;
};

// A wireless device answering over its BLE driver from the test's script:
// the version answers in order (a failure once they run out), the chip
// generation and the device type; it notes every question.
class ScriptedBleDevice final : public IBleDeviceQueries {
public:
    struct Version {
        bool answered = true;
        int major = 0;
        int minor = 0;
        QString text;
    };

    bool GetFirmwareVersion(int& major, int& minor, QString& text) override
    {
        asked << QStringLiteral("version");
        if (versions.empty() || !versions.front().answered) {
            if (!versions.empty())
                versions.pop_front();
            return false;
        }
        major = versions.front().major;
        minor = versions.front().minor;
        text = versions.front().text;
        versions.pop_front();
        return true;
    }
    int GetChipGeneration() override
    {
        asked << QStringLiteral("generation");
        return chipGeneration;
    }
    int GetDeviceTypeId() override { return typeId; }

    std::deque<Version> versions;
    int chipGeneration = 1;
    int typeId = 1030;
    QStringList asked;
};

// The BLE version answers of a script.
inline ScriptedBleDevice::Version Answered(int major, int minor, const QString& text = QString())
{
    return {true, major, minor, text};
}
inline ScriptedBleDevice::Version NotAnswered()
{
    return {false, 0, 0, QString()};
}
