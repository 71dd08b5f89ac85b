// The controller's calibrations: the dark and reference readings, the
// automatic integration-time search, and their progress on the page.
//
// They run to the end on the data-engine thread, which they hold for as long
// as the device needs (each reading waits half a second first, the search
// reads eleven spectra at up to a second each); the page's progress events
// leave from that thread while they run, and a cancel reaches the search
// from any other thread through ProgressTask::Cancel.
#include "app/spectrometry/controller/SpectrometerController.h"

#include "app/bridge/PageScriptText.h"
#include "app/spectrometry/controller/SpectrometryEventKeys.h"
#include "core/threads/ProgressCancelException.h"
#include "core/threads/ProgressTask.h"
#include "hardware/api/ISpectrometerSettings.h"

#include <QtCore/QDebug>

namespace {

using namespace SpectrometryEventKeys;

constexpr int kDarkKind = 0;
constexpr int kReferenceKind = 1;
constexpr int kSearchKind = 2;
constexpr int kDarkIntegrationTimeUs = 10;
constexpr int kDarkSteps = 2;
constexpr int kMicrosecondsPerMillisecond = 1000;

std::string CalibrationProgressBody(int kind, int percent, bool completed)
{
    return FormatEventBody("%1:%2,%3:%4,%5:%6",
                           {CalType, kind, CalProgress, percent, CalCompleted,
                            ScriptFragment{completed ? "true" : "false"}});
}

}  // namespace

void SpectrometerController::Calibrate(bool reference)
{
    m_calibrating = true;
    PerformCalibration(m_currentTab, reference);
    m_calibrating = false;
}

void SpectrometerController::PerformCalibration(int, bool reference)
{
    if (m_spectrometerSettings == nullptr)
        return;
    if (m_spectrometerInterface != nullptr)
        m_lastCalibratedName = GetInterfaceDisplayName(m_spectrometerInterface);
    const bool isUv = IsUltravioletSpectrometer();
    if (!reference) {
        qDebug().noquote() << "Dark Calibration triggered!";
        m_calibrationKind = kDarkKind;
        ProgressTask task(kDarkSteps);
        task.Begin();
        const int keptTime = m_spectrometerSettings->GetIntegrationTime();
        SetMainLampOutputs(false);
        m_spectrometerSettings->SetIntegrationTime(kDarkIntegrationTimeUs);
        m_darkCalibrated = m_spectrometerSettings->TakeDark();
        task.Step();
        m_spectrometerSettings->SetIntegrationTime(keptTime);
        if (m_recording || !isUv)
            SetMainLampOutputs(true);
        task.End();
        qDebug().noquote() << "Dark Calibration complete!";
    } else {
        qDebug().noquote() << "Reference Calibration triggered!";
        m_calibrationKind = kReferenceKind;
        SetMainLampOutputs(true);
        if (AutoSetIntegrationTime(nullptr, true)) {
            m_referenceCalibrated = m_spectrometerSettings->TakeReference();
            m_lastCalIntegrationTime = m_spectrometerSettings->GetIntegrationTime();
        } else {
            m_referenceCalibrated = false;
        }
        if (!m_recording && isUv)
            SetMainLampOutputs(false);
        qDebug().noquote() << "Reference Calibration complete!";
    }
    m_fullyCalibrated = m_darkCalibrated && m_referenceCalibrated;
}

// The progress face has no way to take the time found, and the module's
// callers pass no receiver: the page learns the time from the search's end.
bool SpectrometerController::AutoSetIntegrationTime(IProgressTaskListener*, bool forReference)
{
    if (m_spectrometerSettings == nullptr)
        return false;
    m_calibrationKind = forReference ? kReferenceKind : kSearchKind;
    try {
        if (!m_spectrometerSettings->AutoSetIntegrationTime())
            return false;
    } catch (const ProgressCancelException&) {
        return false;
    }
    m_modified = true;
    return true;
}

// ---- progress on the page ----

void SpectrometerController::TaskStarted(const ProgressTask&)
{
    SendPageEvent(CalibrationChanged, CalibrationProgressBody(m_calibrationKind, 0, false));
}

void SpectrometerController::TaskProgress(const ProgressTask& task)
{
    const int steps = task.steps > 0 ? task.steps : 1;
    SendPageEvent(CalibrationChanged, CalibrationProgressBody(m_calibrationKind, task.done * 100 / steps, false));
}

void SpectrometerController::TaskEnded(const ProgressTask&)
{
    std::string body = CalibrationProgressBody(m_calibrationKind, 100, true);
    if (m_calibrationKind == kSearchKind && m_spectrometerSettings != nullptr)
        body += FormatEventBody(",%1:%2",
                                {CalValue, m_spectrometerSettings->GetIntegrationTime() / kMicrosecondsPerMillisecond});
    SendPageEvent(CalibrationChanged, body);
}
