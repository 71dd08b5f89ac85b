// A block of recorded values received from the page, added to a transport
// and written into a column's data set: the first 8 bytes give the start
// index (2 bytes), the count (3 bytes, the top bit making it negative), the
// layout (1 byte), the time offset (1 byte: 0, 5 or NaN) and how many values
// the data set holds before (1 byte, at most 7); the rest is the text.
// Whatever they say, the write answers a code and stays inside the storages.
#include <cmath>
#include <cstdint>

#include "data/datasets/ZDataSet.h"
#include "data/measurements/base/ZConfigurableMeasurement.h"
#include "data/measurements/transports/ZMultiMeasurementDataTransport.h"
#include "data/repository/ZDataRepository.h"
#include "fuzz/support/FuzzEnvironment.h"

#include <QtCore/QVector>

namespace {
ZConfigurableMeasurement& Column()
{
    static ZConfigurableMeasurement* column = [] {
        ZDataRepository::Create();
        auto* made = new ZConfigurableMeasurement(QUuid::createUuid(), 0, 2,
                                                  ZConfigurableMeasurementCommon::Settings{1, 1, 1, 1, false, false},
                                                  true);
        ZDataRepository::Instance()->AddDataSource(made);
        return made;
    }();
    return *column;
}

double Offset(std::uint8_t selector)
{
    switch (selector % 3) {
    case 1:
        return 5.0;
    case 2:
        return std::nan("");
    default:
        return 0.0;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || size > FuzzSupport::MaxInputSize)
        return 0;
    FuzzSupport::EnsureEnvironment();
    ZConfigurableMeasurement& column = Column();
    const unsigned start = data[0] | (data[1] << 8);
    const unsigned raw = data[2] | (data[3] << 8) | (data[4] << 16);
    const int count = (raw & 0x800000) != 0 ? -int(raw & 0x7FFFFF) : int(raw);
    const int layout = data[5];
    const double offset = Offset(data[6]);
    const int before = data[7] % 8;

    QUuid id;
    column.CreateDataSetWithID(id);
    ZDataSet* dataSet = column.GetDataSetByID(id);
    if (dataSet == nullptr)
        return 0;
    QVector<ZDataValue> values;
    for (int i = 0; i < before; ++i)
        values.append(ZDataValue(double(i)));
    dataSet->AppendPoints(values, values, true);

    ZMultiMeasurementDataTransport transport(false);
    const QByteArray text(reinterpret_cast<const char*>(data + 8), static_cast<int>(size - 8));
    if (transport.AddIncomingTransport(column.GetEUID(), id, start, count, layout, text, offset))
        transport.GetTransport(0)->WriteToDataSet();
    column.DeleteDataSet(id, false);
    return 0;
}
