// An "ExperimentControl" element of a workbook with its runs, settings sets
// and conditions: the recording-mode peek, then a load into the controller
// over a hardware manager that knows one sensor. Loading must never crash,
// and what the first load saved must load and save to the same text.
#include "experiment/ExperimentFakes.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

namespace {

// The sensor the corpus names.
struct ControlFuzzHardware {
    ControlFuzzHardware()
    {
        ExperimentTestSupport::FakeRateSensor& force = hardware.AddSensor("Force", 502, 1.0, 0.001);
        force.uuid = QUuid("{6f1c1d52-8f0e-4d7a-9a59-3c1c9e3b0a02}");
        ExperimentControls::InstallRepository(nullptr, &runControl);
        ZExperimentControl::Instance()->Initialize();
    }
    // The sets' sensor settings unlink from the sensors: the controller goes
    // before the hardware does.
    ~ControlFuzzHardware()
    {
        ZExperimentControl::DeleteInstance();
        ZExperimentSettings::DeleteDefaultExperimentSettings();
        ExperimentControls::InstallRepository(nullptr, nullptr);
    }
    ControlFuzzHardware(const ControlFuzzHardware&) = delete;
    ControlFuzzHardware& operator=(const ControlFuzzHardware&) = delete;
    ExperimentTestSupport::ExperimentFakeDrosk hardware;
    ExperimentTestSupport::RecordingRunControl runControl;
};

void LoadAndSaveControl(const QDomElement& element, QDomDocument& saved)
{
    ZExperimentControl* control = ZExperimentControl::Instance();
    // Every round starts from a new workbook's controller and default set.
    control->Reset();
    ZExperimentSettings::DeleteDefaultExperimentSettings();
    control->LoadFromXml(element);
    control->ToString();
    QDomElement root = saved.createElement(QStringLiteral("ExperimentControl"));
    saved.appendChild(root);
    control->SaveToXml(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    static ControlFuzzHardware hardware;
    hardware.runControl.calls.clear();
    ZExperimentControl::Instance()->GetRecordingModeFromXml(element);
    // A loaded behaviour code outside the table is kept and saved as
    // "***Bad value***", which reads back as None: the oracle starts from
    // the first save.
    QDomDocument first;
    LoadAndSaveControl(element, first);
    FuzzSupport::RequireStableRoundTrip(first.documentElement(), LoadAndSaveControl);
    return 0;
}
