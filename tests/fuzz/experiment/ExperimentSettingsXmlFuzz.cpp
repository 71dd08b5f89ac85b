// An "ExperimentSettings" element of a workbook, read into a settings set
// over a hardware manager that knows two sensors: loading must never crash,
// and what the first load saved must load and save to the same text.
#include "experiment/ExperimentFakes.h"
#include "experiment/ExperimentRepository.h"
#include "experiment/ZExperimentControl.h"
#include "experiment/ZExperimentSettings.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "fuzz/support/RoundTrip.h"

namespace {

// The two sensors the corpus names.
struct FuzzHardware {
    FuzzHardware()
    {
        ExperimentTestSupport::FakeRateSensor& slow = hardware.AddSensor("Temperature", 501, 10.0, 0.01);
        slow.uuid = QUuid("{6f1c1d52-8f0e-4d7a-9a59-3c1c9e3b0a01}");
        slow.fastMonitorFastest = 0.001;
        ExperimentTestSupport::FakeRateSensor& fast = hardware.AddSensor("Force", 502, 1.0, 0.001);
        fast.uuid = QUuid("{6f1c1d52-8f0e-4d7a-9a59-3c1c9e3b0a02}");
        fast.period = 1.0;
        // The two share a clock, so copies of a set link their settings.
        slow.linked = {&fast};
        fast.linked = {&slow};
        ExperimentControls::InstallRepository(nullptr, &runControl);
        ZExperimentControl::Instance()->Initialize();
    }
    ExperimentTestSupport::ExperimentFakeDrosk hardware;
    ExperimentTestSupport::RecordingRunControl runControl;
};

void LoadAndSaveExperimentSettings(const QDomElement& element, QDomDocument& saved)
{
    ZExperimentSettings settings(1);
    settings.LoadFromXml(element);
    settings.ToString();
    settings.UpdateGroupRateOptions();
    QDomElement root = saved.createElement(QStringLiteral("ExperimentSettings"));
    saved.appendChild(root);
    settings.SaveToXml(root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QDomDocument document;
    const QDomElement element = FuzzSupport::XmlInput(data, size, document);
    if (element.isNull())
        return 0;
    static FuzzHardware hardware;
    hardware.runControl.calls.clear();
    FuzzSupport::RequireStableRoundTrip(element, LoadAndSaveExperimentSettings);
    return 0;
}
