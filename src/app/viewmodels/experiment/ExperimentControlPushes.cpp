// What the controller, the recording clock and the interfaces are doing,
// pushed to the page: errors, playback, runs, resets, file opens, interface
// changes, the sampling options and the sensor list replay.
#include "app/viewmodels/experiment/ExperimentControlViewModel.h"

#include "app/bridge/PageScriptText.h"
#include "app/engine/handler/HandlerParams.h"
#include "app/engine/shim/DeviceIdNumber.h"
#include "experiment/IExperimentSettings.h"
#include "experiment/ISensorSettings.h"
#include "experiment/SensorSettingsCollection.h"
#include "experiment/ZExperimentControl.h"
#include "hardware/api/IDrosk.h"
#include "hardware/api/IInterface.h"
#include "hardware/api/ISensorInfo.h"
#include "hardware/wired/usb/UsbDriver.h"

#include <algorithm>

namespace {

// The controller's result for an error the hardware reported while it
// recorded: only then does the push carry the hardware's own code.
constexpr int kHardwareErrorResult = 13;
// The one playback kind that is not sent as a state: it pushes the experiment time instead, and
// other kinds go out as PlaybackStateChanged with their number.
constexpr int kPlaybackTimeMoved = 2;
constexpr int kWiredUsbConnection = 1;
// The one change type whose event also carries the interface name. The handlers below pass 0 for
// added, 1 for removed and 3 for not responding.
constexpr int kInterfaceConnectedChange = 2;
// Both ends count as wireless: 2018 and 2999 are inside, 2017 and 3000 are not.
constexpr int kFirstWirelessSensorId = 2018;
constexpr int kLastWirelessSensorId = 2999;

// Goes through unsigned so that the page gets no negative run number. With a 32-bit int, -1 is
// sent as 4294967295.
long long UnsignedRunNumber(int number)
{
    return static_cast<long long>(static_cast<unsigned>(number));
}

void LogWithThreeEmptyLines(const char* name)
{
    qInfo("%s\n\n\n", name);
}

}  // namespace

bool ExperimentControlViewModel::IsWirelessSensorId(int id)
{
    return id >= kFirstWirelessSensorId && id <= kLastWirelessSensorId;
}

void ExperimentControlViewModel::OnControlError(ExperimentControls::IExperimentControl&,
                                                ExperimentControls::ZExperimentControlErrorEventArgs& args)
{
    std::string body = FormatEventBody("ErrorCode: %1", {args.resultCode});
    if (args.resultCode == kHardwareErrorResult)
        body += FormatEventBody(", HWErrorCode: %1", {args.hardwareErrorCode});
    PushEvent("HardwareError", body);
}

void ExperimentControlViewModel::OnPlaybackEvent(ExperimentControls::IExperimentControl&,
                                                 PlaybackEventArgs& args)
{
    if (args.kind == kPlaybackTimeMoved)
        PushExperimentTime();
    else
        PushEvent("PlaybackStateChanged", FormatEventBody("State: %1", {args.kind}));
}

// The name is fetched from the control at the moment of the push. Without a control the event
// still goes out, with an empty name.
void ExperimentControlViewModel::PushRunEvent(std::string_view eventName, int runNumber)
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    const QString name = control != nullptr ? control->GetRunName(runNumber) : QString();
    PushEvent(eventName, FormatEventBody("RunNumber: %1,RunName: \"%2\"", {UnsignedRunNumber(runNumber), name}));
}

void ExperimentControlViewModel::OnControlRunCreated(ExperimentControls::IExperimentControl&,
                                                     ExperimentControls::ZRunEventArgs& args)
{
    PushRunEvent("RunCreated", args.runNumber);
    // The last run created, not the highest: run renames follow this.
    m_announcedRunNumber = args.runNumber;
}

void ExperimentControlViewModel::OnControlRunDeleted(ExperimentControls::IExperimentControl&,
                                                     ExperimentControls::ZRunEventArgs& args)
{
    // m_announcedRunNumber is not lowered here. After run 3 was created and deleted, the rename
    // filter still stands at 3.
    PushRunEvent("RunDeleted", args.runNumber);
}

void ExperimentControlViewModel::OnControlReset(ExperimentControls::IExperimentControl&, ZEventArgs&)
{
    PushEvent("Reset", "");
}

void ExperimentControlViewModel::OnHardwareResetComplete(Drosk::IDrosk&)
{
    PushEvent("HWResetComplete", "");
}

void ExperimentControlViewModel::OnExperimentControlFileOpenStarted(ExperimentControls::IExperimentControl&,
                                                                    ZEventArgs&)
{
    LogWithThreeEmptyLines("ExperimentControlViewModel::OnExperimentControlFileOpenStarted");
}

// The target is settled first, then the options are pushed, so the page receives texts built after
// that choice. The announced run number is renewed last, which lets renames of the runs in the
// file through.
void ExperimentControlViewModel::OnExperimentControlFileOpenComplete(ExperimentControls::IExperimentControl& control,
                                                                     ZEventArgs&)
{
    LogWithThreeEmptyLines("ExperimentControlViewModel::OnExperimentControlFileOpenComplete");
    ExperimentControls::IExperimentSettings& settings = control.GetActiveExperimentSettings();
    const ExperimentControls::SensorSettingsCollection sensors = settings.GetSensorSettingsCollection();
    // A workbook of one sensor and no target: that sensor drives the rate.
    if (sensors.size() == 1 && settings.GetTargetSensor().isNull()) {
        // firstKey needs a collection that is not empty, which the size test above ensures.
        const QUuid only = sensors.firstKey();
        settings.SetTargetSensor(only);
        settings.SetActiveSensor(only, false);
        settings.SetUseCommonSamplingRate(false);
    }
    for (const ExperimentControls::ISensorSettings* entry : sensors) {
        // An entry that is null or has no hardware sensor is logged with an empty name.
        const Drosk::ISensor* sensor = entry != nullptr ? entry->GetSensor() : nullptr;
        qInfo("Sensors after file open: %s\n------", sensor != nullptr ? qUtf8Printable(sensor->GetName()) : "");
    }
    PushSamplingOptionsUpdated();
    const QList<int> runs = control.GetRunNumbers();
    // The highest number is taken here, not the last one: runs 1, 4 and 2 give 4. The test for an
    // empty list is needed because max_element would return end(), which must not be dereferenced.
    m_announcedRunNumber = runs.isEmpty() ? 0 : *std::max_element(runs.begin(), runs.end());
}

// Without a control the event is still sent, with an empty RunInfos list and CurrentRun 0.
void ExperimentControlViewModel::PushSamplingOptionsUpdated()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    std::string runInfos;
    long long currentRun = 0;
    if (control != nullptr) {
        for (const int number : control->GetRunNumbers()) {
            if (!runInfos.empty())
                runInfos += ", ";
            // Two runs become {RunNumber:1,RunName:"A"}, {RunNumber:2,RunName:"B"}; the brackets
            // around the list come from the format of the push below.
            runInfos += FormatEventBody("{RunNumber:%1,RunName:\"%2\"}",
                                        {UnsignedRunNumber(number), control->GetRunName(number)});
        }
        currentRun = control->GetCurrentRunId().GetNumber();
    }
    PushEvent("SamplingOptionsUpdated",
              FormatEventBody("SamplingOptions: %1,RunInfos: [%2],CurrentRun: %3",
                              {ScriptFragment{BuildSamplingOptionsText()}, ScriptFragment{runInfos}, currentRun}));
}

void ExperimentControlViewModel::PushPlaybackInformation()
{
    ZExperimentControl* control = ZExperimentControl::ExistingInstance();
    if (control == nullptr)
        return;
    ExperimentControls::IExperimentSettings& settings = control->GetActiveExperimentSettings();
    double start = 0.0;
    double end = 0.0;
    control->GetPlaybackTimeRange(start, end);
    // The playback position is kept per run, so the run number is needed first to look it up.
    // Position and speed come from the settings here, while AnswerPlaybackInformation reads both
    // from the control.
    const int run = settings.GetPlaybackRun().GetNumber();
    int lowest = 0;
    int highest = 0;
    control->GetPlaybackSpeedRange(lowest, highest);
    PushEvent("PlaybackInformationChanged",
              FormatEventBody("PlaybackTime: %1,StartTime: %2,EndTime: %3,RunNumber: %4,SpeedLowerBound: %5,"
                              "SpeedUpperBound: %6,PlaybackSpeed: %7",
                              {settings.GetPlaybackPosition(run), start, end, run, lowest, highest,
                               settings.GetPlaybackSpeed()}));
}

bool ExperimentControlViewModel::AnnounceSensors()
{
    // Set before the hardware is looked up, so sensors that appear later are told even if there is
    // no hardware yet.
    m_sensorEventsEnabled = true;
    Drosk::IDrosk* hardware = Drosk::IDrosk::Current();
    if (hardware == nullptr)
        return true;
    // Unlike OnSensorAdded, the replay does not sort out list-only, digital or fixed-rate sensors;
    // only null entries are skipped. Its event has neither CanStartRecording nor
    // SensorCapabilities. Each further call replays the whole list again.
    for (const Drosk::ISensor* sensor : hardware->GetSensors()) {
        if (sensor == nullptr)
            continue;
        PushEvent("SensorAdded", FormatEventBody(" SamplingOptions: %1, SensorSamplingOptions: %2, IsBLESensor: %3",
                                                 {ScriptFragment{BuildSamplingOptionsText()},
                                                  ScriptFragment{BuildSensorSamplingOptionsText(*sensor)},
                                                  IsWirelessSensorId(sensor->GetId()) ? 1 : 0}));
    }
    return true;
}

void ExperimentControlViewModel::PushInterfaceChanged(int changeType, const Drosk::IInterface* interface)
{
    if (interface == nullptr)
        return;
    const UsbDriver* usb = interface->GetUsbDriver();
    // An interface without a USB driver, or with another connection type, is told as
    // isUsbConnected 0.
    const bool wiredUsb = usb != nullptr && usb->GetConnectionType() == kWiredUsbConnection;
    // The id and name texts stand in single quotes in this event. The deviceId is the number
    // parsed from the serial number text, not the text itself.
    std::string body = FormatEventBody(
        "changeType: %1, connected: %2, isUsbConnected: %3, interfaceID: %4, interfaceEUID: '%5', deviceId: '%6'",
        {changeType, interface->IsConnected() ? 1 : 0, wiredUsb ? 1 : 0, interface->GetType(),
         HandlerParams::EuidText(interface->GetUuid()),
         static_cast<long long>(ParseDeviceIdNumber(interface->GetSerialNumber()))});
    if (changeType == kInterfaceConnectedChange)
        body += FormatEventBody(", interfaceName: '%1'", {interface->GetName()});
    PushEvent("InterfaceChanged", body);
}

void ExperimentControlViewModel::OnInterfaceAdded(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    PushInterfaceChanged(0, args.interface);
}

void ExperimentControlViewModel::OnInterfaceRemoved(Drosk::IDrosk&, Drosk::InterfaceRemovedEventArgs& args)
{
    PushInterfaceChanged(1, args.interface);
}

void ExperimentControlViewModel::OnInterfaceConnected(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    PushInterfaceChanged(kInterfaceConnectedChange, args.interface);
}

void ExperimentControlViewModel::OnInterfaceNotResponding(Drosk::IDrosk&, Drosk::InterfaceEventArgs& args)
{
    PushInterfaceChanged(3, args.interface);
}
