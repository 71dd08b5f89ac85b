// A smart sensor's memory is outside input: any bytes (cut or padded to the
// block's 488) are read as the user calibration block of a measurement with
// a polynomial calibration on sensor 263, which also takes the two points of
// its measurement 4; the slots are written back, and the written block must
// read back to itself.
//
// Input: the raw bytes of the sensor's calibration memory.
#include "hardware/manager/ZDatasheetDatabase.h"
#include "hardware/sensors/FakeInterface.h"
#include "hardware/sensors/MeasurementMacroFactory.h"
#include "hardware/sensors/PolynomialCalibrationSet.h"
#include "hardware/sensors/QuarvoInterfaceChannel.h"
#include "hardware/sensors/QuarvoMeasurement.h"
#include "hardware/sensors/QuarvoMeasurementMacro.h"
#include "hardware/sensors/QuarvoSensor.h"
#include "hardware/sensors/SensorCalibrationBlock.h"

#include "core/support/XmlDocumentLoader.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtXml/QDomDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::EnsureEnvironment();
    static const ZDatasheetDatabase database;
    QDomDocument datasheet;
    XmlDocumentLoader::Load(datasheet,
                            QByteArray("<Sensor ID=\"263\">"
                                       "<Measurement ID=\"1\" Type=\"RawAnalog\" DataSize=\"2\" UserCalType=\"Polynomial:4\"/>"
                                       "<Measurement ID=\"4\" Type=\"UserCal\" Inputs=\"1\" Params=\"1,2,3,4\"/></Sensor>"),
                            QStringLiteral("fuzz datasheet"));
    HardwareTestSupport::FakeInterface interface;
    QuarvoInterfaceChannel channel(1);
    QuarvoSensor sensor(263);
    sensor.LoadFromDatasheet(datasheet.documentElement(), database, {});
    sensor.AttachToInterface(&interface);
    sensor.SetChannels({&channel});
    QuarvoMeasurement* measurement = sensor.FindMeasurementById(1);
    if (!measurement || !measurement->GetMacro()->GetPolynomialCalibration())
        std::abort();

    QByteArray memory(reinterpret_cast<const char*>(data), int(std::min<std::size_t>(size, SensorCalibrationBlock::Size)));
    memory.append(QByteArray(SensorCalibrationBlock::Size - memory.size(), '\0'));
    interface.calibrationMemory = memory;
    if (!measurement->ReadCalibrationBlock() || !measurement->WriteCalibrationBlock())
        std::abort();
    const QByteArray written = interface.calibrationMemory;
    PolynomialCalibrationSet reread(4);
    double twoPoint[4] = {};
    if (!SensorCalibrationBlock::Decode(reinterpret_cast<const quint8*>(written.constData()), written.size(), reread,
                                        twoPoint))
        std::abort();
    if (SensorCalibrationBlock::Encode(reread, twoPoint) != written)
        std::abort();
    return 0;
}
