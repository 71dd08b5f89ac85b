#pragma once

// The sensor handler as the program runs it, for the fuzz targets: a data
// engine with the program's own libraries over the shipped datasheets (the
// real hardware manager in timer mode with the on-board interface and its
// sensors), fake sensors of the ids the handler treats apart with fixed
// EUIDs, and the request answered on the data-engine thread as the
// dispatcher's work item does: an exception that escapes is the one answer.
#include "app/engine/DataEngineController.h"
#include "app/engine/DataEngineLibraries.h"
#include "app/engine/sensorhandler/SensorHandler.h"
#include "app/engine/sensorhandler/SensorHandlerFakes.h"
#include "app/engine/shim/QuarvoLibShim.h"
#include "fuzz/support/FuzzEnvironment.h"
#include "hardware/api/DroskEventArgs.h"
#include "platform/bluetooth/BleRadio.h"
#include "platform/bluetooth/SimulatedBleRadio.h"
#include "platform/folders/StandardFolders.h"
#include "support/ShippedResources.h"

#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace SensorHandlerFuzz {

class CountedSensorReplies : public ICallbackWithOutput<HandlerArgs> {
public:
    explicit CountedSensorReplies(int& count) : m_count(count) {}
    void Invoke(HandlerArgs) override { ++m_count; }
    std::unique_ptr<ICallbackWithOutput<HandlerArgs>> Clone() const override
    {
        return std::make_unique<CountedSensorReplies>(m_count);
    }

private:
    int& m_count;
};

// Sensor ids whose methods act only on them: CO2, ethanol, air quality,
// colorimeters, turbidity, rotary and position sensors.
inline const std::vector<int>& SpecialSensorIds()
{
    static const std::vector<int> ids = {2035, 2087, 2084, 2041, 2097, 2042, 2047, 2048, 1131, 23050};
    return ids;
}

// "{6b656c76-0000-4000-8000-00000000<id>}", which seeds name.
inline QUuid FakeSensorEuid(int sensorId)
{
    return QUuid(QStringLiteral("{6b656c76-0000-4000-8000-%1}").arg(sensorId, 12, 10, QLatin1Char('0')));
}

class Engine {
public:
    Engine()
    {
        FuzzSupport::EnsureEnvironment();
        // Discovery scans on a radio of the run's own, which is gone only
        // after the manager's scanners stopped with the engine.
        Platform::InstallBleRadio(&m_radio);
        Platform::SetInstallationFolder(m_installation.path());
        if (!TestSupport::CopyShippedResources(SensorsFolder()))
            std::abort();
        m_controller = std::make_unique<DataEngineController>(std::make_unique<DataEngineLibraries>());
        m_controller->Initialize(QStringLiteral("en-US"));
        for (int id : SpecialSensorIds()) {
            auto& sensor = *m_sensors.emplace_back(std::make_unique<SensorHandlerTests::FakeHandlerSensor>(id));
            sensor.uuid = FakeSensorEuid(id);
            sensor.supportsZero = true;
            sensor.changesSign = true;
            sensor.supportsGain = true;
            for (int measurementId : {0, 1, 7}) {
                auto& measurement = *m_measurements.emplace_back(
                    std::make_unique<SensorHandlerTests::FakeHandlerMeasurement>(measurementId, &sensor));
                sensor.measurements.push_back(&measurement);
            }
            sensor.constants = {sensor.measurements.front()};
        }
        OnEngine([this] {
            QuarvoLibShim* shim = m_controller->Libraries().GetLibraryShim();
            if (shim == nullptr || shim->GetHardware() == nullptr)
                std::abort();
            for (auto& sensor : m_sensors) {
                Drosk::SensorEventArgs added(sensor.get());
                shim->OnSensorAdded(*shim->GetHardware(), added);
                for (Drosk::IMeasurement* measurement : sensor->measurements) {
                    Drosk::MeasurementAddedEventArgs measured(measurement, false);
                    shim->OnMeasurementAdded(*shim->GetHardware(), measured);
                }
            }
        });
    }
    ~Engine()
    {
        OnEngine([this] {
            QuarvoLibShim* shim = m_controller->Libraries().GetLibraryShim();
            for (auto& sensor : m_sensors) {
                for (Drosk::IMeasurement* measurement : sensor->measurements) {
                    Drosk::MeasurementRemovedEventArgs removed(measurement, false);
                    shim->OnMeasurementRemoved(*shim->GetHardware(), removed);
                }
                Drosk::SensorEventArgs args(sensor.get());
                shim->OnSensorRemoved(*shim->GetHardware(), args);
            }
        });
        m_controller->StopDataEngineThread();
        m_controller.reset();
        Platform::SetInstallationFolder(QString());
        Platform::InstallBleRadio(nullptr);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The bundle-resources folder the handler reads its lists from.
    QString Bundle() const { return m_installation.path() + QStringLiteral("/Assets/BundleResources"); }

    // Exactly one answer, or the run aborts.
    void Answer(const std::string& method, const JsonValue& params)
    {
        JSONRPCRequest request;
        request.object = "SensorHandler";
        request.method = method;
        request.requestId = method;
        request.params = params;
        int replies = 0;
        bool failed = false;
        OnEngine([&] {
            try {
                SensorHandler::dohandle(request, HandlerCallback(std::make_unique<CountedSensorReplies>(replies)));
            } catch (const std::exception&) {
                failed = true;
            }
        });
        if (replies + (failed ? 1 : 0) != 1)
            std::abort();
    }

private:
    QString SensorsFolder() const { return Bundle() + QStringLiteral("/Sensors/"); }
    static void OnEngine(const std::function<void()>& work)
    {
        if (!DataEngineController::PostWorkOnDataEngineThread(work))
            std::abort();
    }

    Platform::SimulatedBleRadio m_radio;
    QTemporaryDir m_installation;
    std::vector<std::unique_ptr<SensorHandlerTests::FakeHandlerSensor>> m_sensors;
    std::vector<std::unique_ptr<SensorHandlerTests::FakeHandlerMeasurement>> m_measurements;
    std::unique_ptr<DataEngineController> m_controller;
};

}  // namespace SensorHandlerFuzz
