// A workbook's spectrometry view-model element from outside: the bytes,
// through the depth-capped XML loader, go to a new controller's load over
// the real repository, parameter manager, experiment control and hardware
// manager. Whatever it took from them must save; when it found a
// "Controller", a second controller loading that save writes the very same
// text again.
#include "app/spectrometry/controller/SpectrometerController.h"
#include "app/spectrometry/support/SpectrometryLibraries.h"
#include "data/repository/IRepository.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "platform/usb/SimulatedUsbBus.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

namespace {

// The libraries as the engine's start makes them, made once for the run.
struct ControllerXmlFuzzEngine {
    ControllerXmlFuzzEngine()
    {
        FuzzSupport::EnsureEnvironment();
        SpectrometryTestSupport::StartSpectrometryLibraries(bus);
    }

    Platform::SimulatedUsbBus bus;
};

// The controller saved into a view-model element of its own document.
QString SavedControllerText(const SpectrometerController& controller, QDomDocument& document)
{
    QDomElement viewModel = document.createElement(QStringLiteral("ViewModel"));
    document.appendChild(viewModel);
    controller.SaveToXml(viewModel);
    return document.toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ControllerXmlFuzzEngine engine;
    QDomDocument input;
    const QDomElement element = FuzzSupport::XmlInput(data, size, input);
    {
        SpectrometerController first(nullptr, QString());
        const bool found = first.LoadFromXml(element);
        QDomDocument firstSave;
        const QString firstText = SavedControllerText(first, firstSave);

        SpectrometerController second(nullptr, QString());
        if (!second.LoadFromXml(firstSave.documentElement()))
            std::abort();
        QDomDocument secondSave;
        if (found && SavedControllerText(second, secondSave) != firstText)
            std::abort();
    }
    // The reference-spectra columns every load makes go with the input.
    ZData::IRepository::Instance()->Reset();
    return 0;
}
