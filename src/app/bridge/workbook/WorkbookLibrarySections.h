#pragma once

#include "app/bridge/workbook/IWorkbookSections.h"

namespace Drosk {
class IDrosk;
}
class QuarvoLibShim;

// The sections of the main document as the program's libraries keep them:
// the name registries, the hardware manager, the repository, the calculation
// manager, the experiment controller, the view models, the library shim's
// signal-generator record and the remembered cart accessory settings. Used on the data-engine thread; an owner
// that does not exist is skipped.
class WorkbookLibrarySections final : public IWorkbookSections {
public:
    // The channels of the sensors that record the generator's output
    // voltage and current.
    static constexpr int kVoltageChannel = 4;
    static constexpr int kCurrentChannel = 5;
    // The output mode that turns the generator on while recording.
    static constexpr int kEnableOnRecordMode = 2;

    void StopSampling() override;
    void SaveNameFactory(QDomElement& element) override;
    void SaveHardware(QDomElement& element) override;
    void SaveRepository(QDomElement& element) override;
    void SaveCalculations(QDomElement& element) override;
    void SaveExperimentControl(QDomElement& element) override;
    void SaveViewModels(QDomElement& element) override;
    void SaveSigGenState(QDomElement& element) override;
    bool HasDeviceState() override;
    void SaveDeviceState(QDomElement& element) override;

    void LoadNameFactory(const QDomElement& element) override;
    void LoadHardware(const QDomElement& element) override;
    void LoadExperimentControl(const QDomElement& element) override;
    void LoadRepository(const QDomElement& element) override;
    void LoadCalculations(const QDomElement& element) override;
    void LoadViewModels(const QDomElement& element) override;
    void LoadSigGenState(const QDomElement& element) override;
    void LoadAirvaneState(const QDomElement& element) override;
    void LoadDeviceState(const QDomElement& element) override;
    void ReactivateExperimentSettings() override;

    void ResumeDetection() override;

    // The fan setting of an old workbook's fan element: pending until a fan
    // took it. Kept for the whole process; a missing attribute keeps the
    // value before.
    struct LegacyFanSetting {
        bool pending = false;
        double thrust = 100.0;
        bool enableOnRecord = false;
    };
    static LegacyFanSetting& LegacyFan();

    // The data engine's hardware manager and library shim; null while
    // there is none.
    static Drosk::IDrosk* Hardware();
    static QuarvoLibShim* Shim();
};
