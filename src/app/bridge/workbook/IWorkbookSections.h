#pragma once

class QDomElement;

// The owners of a workbook's main document sections, as the document's
// writer and reader call them. Each call runs on the data-engine thread; an
// owner that is not there does nothing.
class IWorkbookSections {
public:
    virtual ~IWorkbookSections() = default;

    // ---- Writing ----
    // A running sampling is stopped before anything is written.
    virtual void StopSampling() = 0;
    virtual void SaveNameFactory(QDomElement& element) = 0;
    // With the hardware manager in workbook mode; detection resumes after.
    virtual void SaveHardware(QDomElement& element) = 0;
    virtual void SaveRepository(QDomElement& element) = 0;
    virtual void SaveCalculations(QDomElement& element) = 0;
    virtual void SaveExperimentControl(QDomElement& element) = 0;
    virtual void SaveViewModels(QDomElement& element) = 0;
    // The signal generator's recording settings; the element stays empty
    // when there is no record.
    virtual void SaveSigGenState(QDomElement& element) = 0;
    // Whether any remembered device state is to be written.
    virtual bool HasDeviceState() = 0;
    virtual void SaveDeviceState(QDomElement& element) = 0;

    // ---- Reading, in the document's reading order ----
    virtual void LoadNameFactory(const QDomElement& element) = 0;
    // The hardware settings, then the signal-generator record refreshed from
    // its output.
    virtual void LoadHardware(const QDomElement& element) = 0;
    virtual void LoadExperimentControl(const QDomElement& element) = 0;
    virtual void LoadRepository(const QDomElement& element) = 0;
    virtual void LoadCalculations(const QDomElement& element) = 0;
    virtual void LoadViewModels(const QDomElement& element) = 0;
    // Only for a present element.
    virtual void LoadSigGenState(const QDomElement& element) = 0;
    // The element may be null (none in the document).
    virtual void LoadAirvaneState(const QDomElement& element) = 0;
    virtual void LoadDeviceState(const QDomElement& element) = 0;
    // The active experiment settings set activated afresh; a workbook that
    // saved none gets the settings of a new workbook.
    virtual void ReactivateExperimentSettings() = 0;

    // Clears the hardware manager's paused detection and workbook mode.
    virtual void ResumeDetection() = 0;
};
