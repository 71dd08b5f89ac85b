// What the universal interface reads at attach and from its smart sensors
// is outside input: the status block with the reference reading, the 48-byte
// calibration record and a sensor's datasheet header. None may crash; a
// calibration it accepts must be plausible, and a datasheet header must
// never make the interface read more than 8,192 bytes.
//
// Input: 104 bytes of status block, 2 of reference, 48 of calibration record,
// then the sensor's memory (its datasheet header first). Shorter inputs are
// padded with zeros.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/wired/universal/Nx630Calibration.h"
#include "hardware/wired/universal/Nx630Driver.h"
#include "hardware/wired/universal/Nx630Interface.h"
#include "hardware/wired/universal/Nx630Rig.h"

#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t StatusSize = 104;
constexpr std::size_t ReferenceSize = 2;
constexpr std::size_t RecordSize = 48;
constexpr std::size_t FixedSize = StatusSize + ReferenceSize + RecordSize;
constexpr int MaxDatasheetSize = 8192;

// One interface on the simulated bus for every input.
struct CalibrationRig {
    CalibrationRig()
        : interface(Nx630Interface::SmallerType, InterfaceEnvironment{nullptr, &database}, driverRig.pause)
    {
        interface.AttachUsbDriver(&driverRig.usb);
    }
    ZDatasheetDatabase database;
    UniversalTestSupport::DriverRig driverRig{0x0022};
    Nx630Interface interface;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    if (size > FuzzSupport::MaxInputSize)
        return 0;
    QByteArray input(reinterpret_cast<const char*>(data), int(size));
    if (input.size() < int(FixedSize))
        input.append(QByteArray(int(FixedSize) - input.size(), 0));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.constData());

    const Nx630Calibration::LargerResult larger =
        Nx630Calibration::CalibrateLarger(bytes, bytes[StatusSize] | bytes[StatusSize + 1] << 8);
    if (!std::isfinite(larger.adcOffsets[0]) || !std::isfinite(larger.adcOffsets[1]))
        std::abort();

    std::array<std::uint8_t, RecordSize> record{};
    std::memcpy(record.data(), bytes + StatusSize + ReferenceSize, RecordSize);
    Nx630Calibration::SmallerResult smaller;
    if (Nx630Calibration::DecodeSmaller(record, smaller)) {
        for (double offset : {smaller.mux0, smaller.mux1, smaller.outputVoltage, smaller.outputCurrent}) {
            if (!(std::fabs(offset) <= 0.1))
                std::abort();
        }
    }

    static CalibrationRig rig;
    rig.driverRig.device.SetPortMemory(0, input.mid(int(FixedSize)));
    rig.driverRig.device.ClearRecord();
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("Sensor"));
    rig.interface.FetchDatasheetFromSensor(0, element);
    for (const auto& request : rig.driverRig.device.RequestsOf(0x01)) {
        if (request.length > MaxDatasheetSize)
            std::abort();
    }
    return 0;
}
