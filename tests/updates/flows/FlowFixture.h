#pragma once

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <vector>

#include "support/LogCapture.h"
#include "updates/IFirmwareDeviceProbe.h"
#include "updates/QuarvoFirmwareDevice.h"
#include "updates/QuarvoFirmwareManager.h"
#include "updates/flows/QuarvoFirmwareFlows.h"
#include "updates/jam/CJam.h"
#include "updates/jam/JamInterpreter.h"
#include "updates/manager/StatusRecorder.h"
#include "updates/support/FirmwareFakes.h"
#include "support/FirmwareFolder.h"
#include "support/ImageRecords.h"

// Unique IDs as the manager's probe writes them: numbered from 0x5000, or
// refused.
class FlowProbe final : public IFirmwareDeviceProbe {
public:
    quint32 ReadDeviceUniqueId(UsbDriver*) override { return 0; }
    bool DetectBootMode(QuarvoFirmwareDevice&) override { return true; }
    bool ReadFirmwareInfo(QuarvoFirmwareDevice&) override { return true; }
    bool WriteUniqueId(QuarvoFirmwareDevice& device) override
    {
        ++writes;
        if (!writesSucceed)
            return false;
        device.SetUniqueId(nextId++);
        return true;
    }

    bool writesSucceed = true;
    int writes = 0;
    quint32 nextId = 0x5000;
};

// A Jam STAPL interpreter that shifts the pins `shifts` times per pass and
// ends each action with the exit code the test chose.
class FlowJamInterpreter final : public JamInterpreter {
public:
    CrcResult CheckCrc(const quint8*, int) override { return {}; }
    bool GetNoteField(const quint8*, int, int, QString*, QString*) override { return false; }
    Execution Execute(CJAM& player, quint8*, int, const QString& action, const QStringList&) override
    {
        actions << action;
        const quint8 bits[2] = {0x5A, 0x01};
        for (int i = 0; i < shifts; ++i)
            player.JtagShift(9, bits, bits, nullptr);
        Execution execution;
        execution.exitCode = action == QLatin1String("VERIFY") ? verifyExit : programExit;
        return execution;
    }
    QString ErrorText(int) const override { return {}; }

    int shifts = CJam::kShiftsPerPass;
    int programExit = 0;
    int verifyExit = 0;
    QStringList actions;
};

// A firmware device record with a manager, its probe and the status
// events, the flows on a folder of generated files, a scripted Jam
// interpreter and the rig's simulated clock.
class FlowRecord {
public:
    explicit FlowRecord(FirmwarePause& pause) : manager(&probe), recorder(manager), device(&manager, 1)
    {
        services.pause = &pause;
        services.jamInterpreter = &jam;
        services.firmwareFolder = folder.Path(QString());
        device.SetKindName(QStringLiteral("Test kind"));
        device.SetUpdateState(FirmwareDeviceUpdateDue);
    }

    bool Run(FirmwareUpdateFlow flow)
    {
        QuarvoFirmwareFlows flows(services);
        return flows.Run(flow, device);
    }

    // Progress of the events that are not the final one.
    std::vector<int> Progress() const
    {
        std::vector<int> values;
        for (const auto& status : recorder.Statuses())
            if (!status.finished)
                values.push_back(status.progress);
        return values;
    }
    // -1 without a final event, else 1 when it failed, 0 when not.
    int FinalFailed() const
    {
        for (const auto& status : recorder.Statuses())
            if (status.finished)
                return status.failed ? 1 : 0;
        return -1;
    }
    // The same for the last final event.
    int LastFinalFailed() const
    {
        int failed = -1;
        for (const auto& status : recorder.Statuses())
            if (status.finished)
                failed = status.failed ? 1 : 0;
        return failed;
    }
    int FinalEvents() const
    {
        int count = 0;
        for (const auto& status : recorder.Statuses())
            count += status.finished ? 1 : 0;
        return count;
    }

    // A HEX file with the bytes from the address, in 16-byte records.
    QString WriteHex(const QString& name, quint32 address, const QByteArray& bytes) const
    {
        return folder.WriteLines(name, ImageRecords::HexFileLines(address, bytes));
    }

    static QByteArray Pattern(int length, int seed = 7)
    {
        QByteArray bytes(length, '\0');
        for (int i = 0; i < length; ++i)
            bytes[i] = char((i * seed + i / 256 + 1) & 0xFF);
        return bytes;
    }

    TestSupport::LogCapture log;
    FlowProbe probe;
    QuarvoFirmwareManager manager;
    StatusRecorder recorder;
    QuarvoFirmwareDevice device;
    FlowJamInterpreter jam;
    FirmwareFolder folder;
    FirmwareFlowServices services;
};
