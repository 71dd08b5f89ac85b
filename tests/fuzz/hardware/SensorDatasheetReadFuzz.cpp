// What a bus sensor answers for its id and datasheet is outside input. The
// bytes are cut into five answers to request 0x01 (the first two bytes of
// each piece give its length) and played by a simulated sensor-bus device
// to the driver's datasheet read and then to its id read; the header read
// must refuse any field out of range, the datasheet read ask for no more
// than the header announced, and neither may read past what came.
//
// Input: length-prefixed answers.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/sensorbus/QuadrinDriver.h"
#include "hardware/wired/sensorbus/SensorDatasheetHeader.h"
#include "hardware/wired/usb/WinUsbDriver.h"
#include "platform/usb/SimulatedUsbBus.h"
#include "sim/devices/sensorbus/SimulatedSensorBusDevice.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    static const ZDatasheetDatabase database;
    std::vector<std::optional<QByteArray>> answers;
    std::size_t at = 0;
    while (at + 2 <= size && answers.size() < 12) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        answers.emplace_back(QByteArray(reinterpret_cast<const char*>(data + at + 2), int(length)));
        at += 2 + length;
    }
    Platform::SimulatedUsbBus bus;
    SensorBusSim::SimulatedSensorBusDevice device(4);
    WinUsbDriver usb(bus.Open(bus.Plug(device)), SensorBusSim::SimulatedSensorBusDevice::kVendorId, 4, false);
    QuadrinDriver driver(&usb);
    driver.SetWaiter([](int) {});
    device.QueueSensorAnswers(0, answers);
    QDomDocument document;
    QDomElement sensor = document.createElement(QStringLiteral("Sensor"));
    document.appendChild(sensor);
    driver.ReadSensorDatasheet(0, database, sensor);
    for (const auto& request : device.Requests())
        if (request.length > 2 * SensorDatasheetHeader::kMaxSize)
            std::abort();
    device.QueueSensorAnswers(1, answers);
    const int id = driver.ReadSensorId(1);
    if (id < 0 || id > 0xFFFF)
        std::abort();
    return 0;
}
