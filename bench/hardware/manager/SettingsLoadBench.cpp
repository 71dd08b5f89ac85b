// A workbook's hardware settings read back: eight interfaces of four
// channels, each holding a sensor of four measurements, saved by the manager
// and loaded into a fresh one (interfaces made by their maker, sensors built
// from the datasheets, their settings applied). The yardstick parses the
// same text into a document, which the load needs first anyway.

#include "core/files/ApplicationFolders.h"
#include "core/support/XmlDocumentLoader.h"
#include "hardware/manager/QuarvoHardware.h"
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/QuarvoInterface.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtXml/QDomDocument>

#include <memory>

namespace SettingsLoadBenchmarks {

namespace {

constexpr int SavedInterfaceType = 5;
constexpr int SavedInterfaceCount = 8;
constexpr int ChannelsPerInterface = 4;
constexpr int FirstSavedSensorId = 101;

// Four sensor types of four measurements each, and the interface type of
// four channels that holds them.
QByteArray SettingsDatasheets()
{
    QByteArray xml("<Datasheets><Sensors>");
    for (int sensor = 0; sensor < ChannelsPerInterface; ++sensor) {
        xml += "<Sensor ID=\"" + QByteArray::number(FirstSavedSensorId + sensor) + "\" NumInputs=\"1\">";
        for (int measurement = 0; measurement < 4; ++measurement)
            xml += "<Measurement ID=\"" + QByteArray::number(measurement) + "\" Type=\"RawAnalog\" DataSize=\"2\"/>";
        xml += "</Sensor>";
    }
    xml += "</Sensors><Interfaces><Interface ID=\"" + QByteArray::number(SavedInterfaceType) + "\" NameTag=\"Box\">";
    for (int channel = 0; channel < ChannelsPerInterface; ++channel)
        xml += "<Channel ID=\"" + QByteArray::number(channel) + "\" Type=\"JxDigital\"/>";
    return xml + "</Interface></Interfaces></Datasheets>";
}

// An interface with no device behind it, built from its datasheet.
class SavedBox final : public QuarvoInterface {
public:
    explicit SavedBox(InterfaceEnvironment environment) : QuarvoInterface(SavedInterfaceType, environment)
    {
        LoadInterfaceDatasheet(SavedInterfaceType);
    }
};

// The datasheets in a resource folder, the maker of the saved interfaces,
// and the settings text of a set-up of eight full interfaces.
class SettingsRig {
public:
    SettingsRig()
    {
        QDir(m_folder.path()).mkpath(QStringLiteral("Sensors"));
        QFile file(m_folder.path() + QStringLiteral("/Sensors/datasheets.xml"));
        file.open(QIODevice::WriteOnly);
        file.write(SettingsDatasheets());
        file.close();
        SetCommonResourcePath(m_folder.path());
        m_database.Load();
        QuarvoHardware::RegisterInterfaceMaker(SavedInterfaceType, SavedInterfaceType, [this](int, int) {
            return new SavedBox(InterfaceEnvironment{m_making, &m_database});
        });

        auto source = MakeManager();
        for (int i = 0; i < SavedInterfaceCount; ++i) {
            QuarvoInterface* box = source->CreateAndRegisterInterface(SavedInterfaceType, 0, true, true);
            for (int channel = 0; channel < ChannelsPerInterface; ++channel)
                box->AddSensor({box->GetChannel(channel)}, FirstSavedSensorId + channel, false, false);
        }
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("Hardware"));
        document.appendChild(element);
        source->SaveSettings(element);
        m_text = document.toByteArray();
    }
    ~SettingsRig() { QuarvoHardware::ClearInterfaceMakers(); }

    std::unique_ptr<QuarvoHardware> MakeManager()
    {
        auto manager = std::make_unique<QuarvoHardware>();
        manager->SetDatasheetDatabase(&m_database);
        m_making = manager.get();
        return manager;
    }
    const QByteArray& Text() const { return m_text; }

private:
    QTemporaryDir m_folder;
    ZDatasheetDatabase m_database;
    QuarvoHardware* m_making = nullptr;
    QByteArray m_text;
};

void BM_ParseSettingsText(benchmark::State& state)
{
    SettingsRig rig;
    for (auto _ : state) {
        QDomDocument document;
        document.setContent(rig.Text());
        benchmark::DoNotOptimize(document.documentElement());
    }
    state.counters["bytes"] = double(rig.Text().size());
}
BENCHMARK(BM_ParseSettingsText)->Unit(benchmark::kMicrosecond);

// The parse through the depth-capped loader and the load into a fresh
// manager; making and deleting the manager are not timed.
void BM_LoadHardwareSettings(benchmark::State& state)
{
    SettingsRig rig;
    int sensors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = rig.MakeManager();
        state.ResumeTiming();
        QDomDocument document;
        XmlDocumentLoader::Load(document, rig.Text(), QStringLiteral("hardware settings"));
        manager->LoadSettings(document.documentElement());
        state.PauseTiming();
        sensors = int(manager->GetSensors().size());
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["sensors"] = sensors;
}
BENCHMARK(BM_LoadHardwareSettings)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace SettingsLoadBenchmarks
