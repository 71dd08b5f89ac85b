#pragma once

#include "core/events/ZDelegate.h"
#include "core/events/ZEventHandlerHost.h"
#include "hardware/api/IDataStreamProvider.h"
#include "hardware/manager/DatasheetTestFolders.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/interfaces/InterfaceRig.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/onboard/OnBoardDeviceAdapter.h"

#include <QtCore/QStringList>

#include <deque>
#include <vector>

namespace VirtualInterfaceTestSupport {

// A resources folder whose Sensors folder holds the files the program
// ships (its own datasheets), copied from share/kelvane.
QString ShippedResourcesFolder();

// The shipped datasheets, a manager that records its events, and a
// simulated platform clock.
struct ShippedDatasheetRig {
    ShippedDatasheetRig();

    TestSupport::ResourceFolderScope scope{ShippedResourcesFolder()};
    ZDatasheetDatabase database;
    InterfaceTestSupport::FakeManager manager{database};
    Platform::SimulatedClock clock;
};

// An adapter the test scripts: it hands out the records it is given and
// logs what the interface asks of it.
class ScriptedAdapter final : public Platform::OnBoardDeviceAdapter {
public:
    ScriptedAdapter(int recordSize, QStringList& log, int channel)
        : m_recordSize(recordSize),
          m_log(log),
          m_channel(channel)
    {
    }
    int RecordSize() const override { return m_recordSize; }
    void Start(double period) override { Note(QStringLiteral("Start %1").arg(period)); }
    void Stop() override { Note(QStringLiteral("Stop")); }
    bool ReadSamples(std::vector<quint8>& records) override;
    void Close() override { Note(QStringLiteral("Close")); }
    void Reopen() override { Note(QStringLiteral("Reopen")); }
    bool IsOpen() const override { return open; }
    void SetOptions(int options) override { Note(QStringLiteral("Options %1").arg(options)); }
    void SetScopeTiming(double period, double postTrigger) override
    {
        Note(QStringLiteral("ScopeTiming %1 %2").arg(period).arg(postTrigger));
    }
    void SetScopeTrigger(int mode, double threshold) override
    {
        Note(QStringLiteral("ScopeTrigger %1 %2").arg(mode).arg(threshold));
    }
    bool IsSensorPresent() const override { return present; }

    // Each entry is handed out by one read.
    std::deque<std::vector<double>> pending;
    bool open = true;
    bool present = true;

private:
    void Note(const QString& what) { m_log.append(QStringLiteral("%1: %2").arg(m_channel).arg(what)); }
    int m_recordSize;
    QStringList& m_log;
    int m_channel;
};

// Every (time, value) a measurement delivers.
class DeliveryRecorder : public ZEventHandlerHost {
public:
    void Follow(Drosk::IDataStreamProvider& provider)
    {
        provider.NewData.AddHandler(
            ZTwoArgDelegate<DeliveryRecorder, DeliveryRecorder, Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs&>(
                this, &DeliveryRecorder::OnNewData));
    }
    std::vector<double> times;
    std::vector<double> values;

private:
    void OnNewData(Drosk::IDataStreamProvider&, Drosk::ZNewDataEventArgs& args)
    {
        for (int i = 0; i < args.count; ++i) {
            times.push_back(args.samples[2 * i]);
            values.push_back(args.samples[2 * i + 1]);
        }
    }
};

// The codes of the manager's hardware errors.
class ErrorRecorder : public ZEventHandlerHost {
public:
    explicit ErrorRecorder(Drosk::IDrosk& hardware)
    {
        hardware.HardwareError.AddHandler(
            ZTwoArgDelegate<ErrorRecorder, ErrorRecorder, Drosk::IDrosk&, Drosk::ErrorEventArgs&>(
                this, &ErrorRecorder::OnError));
    }
    std::vector<int> codes;
    bool lastFlag = false;

private:
    void OnError(Drosk::IDrosk&, Drosk::ErrorEventArgs& args)
    {
        codes.push_back(args.code);
        lastFlag = args.flag;
    }
};

}  // namespace VirtualInterfaceTestSupport
